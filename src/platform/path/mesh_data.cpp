#include "platform/path/mesh_data.h"

namespace sb {

void MeshData::append(const MeshData& other) {
  const auto base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  if (!other.colors.empty() || !colors.empty()) {
    colors.resize(base, glm::vec4(1.0f));
    if (other.colors.empty())
      colors.resize(positions.size(), glm::vec4(1.0f));
    else
      colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  }
  indices.reserve(indices.size() + other.indices.size());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

}  // namespace sb
