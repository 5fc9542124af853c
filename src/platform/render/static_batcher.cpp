#include "platform/render/static_batcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/render/mesh_shapes.h"

namespace sb {

void StaticBatcher::bake(const BatchSource& source, MeshData& out) {
  const MeshData& in = *source.mesh;
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(source.model)));
  const auto base = static_cast<uint32_t>(out.positions.size());
  out.positions.reserve(out.positions.size() + in.positions.size());
  for (const glm::vec3& p : in.positions)
    out.positions.push_back(glm::vec3(source.model * glm::vec4(p, 1.0f)));
  for (const glm::vec3& n : in.normals) {
    glm::vec3 w = normalMatrix * n;
    float len = glm::length(w);
    out.normals.push_back(len > 0.0f ? w / len : glm::vec3(0.0f, 1.0f, 0.0f));
  }
  out.colors.resize(base, glm::vec4(1.0f));
  if (in.colors.empty())
    out.colors.resize(out.positions.size(), source.color);
  else
    for (const glm::vec4& c : in.colors) out.colors.push_back(c * source.color);
  out.indices.reserve(out.indices.size() + in.indices.size());
  for (uint32_t i : in.indices) out.indices.push_back(base + i);
}

std::vector<MeshSection> StaticBatcher::section(MeshData& mesh, float cellSize) {
  std::vector<MeshSection> sections;
  const size_t triangles = mesh.indices.size() / 3;
  if (triangles == 0) return sections;
  const auto& p = mesh.positions;
  const uint32_t* tri = mesh.indices.data();
  auto cellOf = [&](size_t t) {
    const glm::vec3 c = (p[tri[3 * t]] + p[tri[3 * t + 1]] + p[tri[3 * t + 2]]) * (1.0f / 3.0f);
    return std::pair<int32_t, int32_t>(static_cast<int32_t>(std::floor(c.z / cellSize)),
                                       static_cast<int32_t>(std::floor(c.x / cellSize)));
  };
  // A counting sort over the few distinct cells: merged meshes run to ~100,000 triangles, and
  // runs of neighbouring triangles mostly share a cell.
  std::vector<uint32_t> cellIndex(triangles);
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (size_t t = 0; t < triangles; ++t) {
    const auto c = cellOf(t);
    if (t == 0 || c != cells[cellIndex[t - 1]]) {
      auto it = std::find(cells.begin(), cells.end(), c);
      if (it == cells.end()) it = cells.insert(cells.end(), c);
      cellIndex[t] = static_cast<uint32_t>(it - cells.begin());
    } else {
      cellIndex[t] = cellIndex[t - 1];
    }
  }
  std::vector<uint32_t> order(cells.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return cells[a] < cells[b]; });
  std::vector<uint32_t> rank(cells.size()), start(cells.size() + 1, 0);
  for (uint32_t r = 0; r < order.size(); ++r) rank[order[r]] = r;
  for (size_t t = 0; t < triangles; ++t) ++start[rank[cellIndex[t]] + 1];
  for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];

  sections.resize(cells.size());
  for (size_t r = 0; r < cells.size(); ++r) {
    sections[r].firstIndex = 3 * start[r];
    sections[r].indexCount = 3 * (start[r + 1] - start[r]);
    sections[r].min = glm::vec3(std::numeric_limits<float>::max());
    sections[r].max = glm::vec3(-std::numeric_limits<float>::max());
  }
  std::vector<uint32_t> sorted(mesh.indices.size());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (size_t t = 0; t < triangles; ++t) {
    const uint32_t r = rank[cellIndex[t]];
    MeshSection& s = sections[r];
    uint32_t* out = &sorted[3 * static_cast<size_t>(next[r]++)];
    for (int k = 0; k < 3; ++k) {
      out[k] = tri[3 * t + static_cast<size_t>(k)];
      s.min = glm::min(s.min, p[out[k]]);
      s.max = glm::max(s.max, p[out[k]]);
    }
  }
  mesh.indices = std::move(sorted);
  return sections;
}

std::vector<StaticBatch> StaticBatcher::build(const std::vector<BatchSource>& sources) const {
  struct Keyed {
    bool emissive;
    int32_t cx, cz;
    uint32_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(sources.size());
  for (uint32_t i = 0; i < sources.size(); ++i) {
    const BatchSource& s = sources[i];
    if (!s.mesh || s.mesh->empty()) continue;
    glm::vec3 lo, hi;
    meshBounds(*s.mesh, lo, hi);
    glm::vec3 centre(s.model * glm::vec4(0.5f * (lo + hi), 1.0f));
    keyed.push_back({s.emissive, static_cast<int32_t>(std::floor(centre.x / chunkSize_)),
                     static_cast<int32_t>(std::floor(centre.z / chunkSize_)), i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.emissive, a.cx, a.cz) < std::tie(b.emissive, b.cx, b.cz);
  });

  std::vector<StaticBatch> batches;
  for (size_t i = 0; i < keyed.size();) {
    StaticBatch batch;
    batch.emissive = keyed[i].emissive;
    batch.chunkX = keyed[i].cx;
    batch.chunkZ = keyed[i].cz;
    size_t j = i;
    for (; j < keyed.size() && keyed[j].emissive == batch.emissive && keyed[j].cx == batch.chunkX &&
           keyed[j].cz == batch.chunkZ;
         ++j) {
      bake(sources[keyed[j].index], batch.mesh);
      batch.members.push_back(keyed[j].index);
    }
    meshBounds(batch.mesh, batch.min, batch.max);
    batch.sections = section(batch.mesh, cellSize());
    batches.push_back(std::move(batch));
    i = j;
  }
  return batches;
}

}  // namespace sb
