/*
 * Concatenates vertex arrays and shifts the appended indices; optional colours and materials stay
 * empty or match the positions in length, provided both inputs do.
 */
#include "platform/path/mesh_data.h"

namespace sb {

void MeshData::append(const MeshData& other) {
  // Must be read before the positions grow: it is both the index offset and the old vertex count
  // used for padding.
  const auto base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  if (!other.colors.empty() || !colors.empty()) {
    // Four uncoloured vertices plus three coloured ones give four whites, then the three.
    colors.resize(base, glm::vec4(1.0f));
    if (other.colors.empty())
      colors.resize(positions.size(), glm::vec4(1.0f));
    else
      colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  }
  if (!other.materials.empty() || !materials.empty()) {
    materials.resize(base, glm::vec4(0.8f, 0.0f, 0.0f, -1e4f));
    if (other.materials.empty())
      materials.resize(positions.size(), glm::vec4(0.8f, 0.0f, 0.0f, -1e4f));
    else
      materials.insert(materials.end(), other.materials.begin(), other.materials.end());
  }
  indices.reserve(indices.size() + other.indices.size());
  // With base 4, triangle 0 1 2 becomes 4 5 6.
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

}  // namespace sb
