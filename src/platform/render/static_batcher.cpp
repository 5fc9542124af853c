/*
 * Sorts static sources into plans by kind and ground chunk, then bakes each plan's members into
 * one world-space mesh with bounds and sections. build() does it in one go; a caller of plan() and
 * bakeBatch() must pass both the same source order, because plans hold indices, not pointers.
 * bake() appends to the mesh it is given and keeps its vertex arrays in step, so that entry i of
 * each belongs to vertex i.
 */
#include "platform/render/static_batcher.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "platform/render/mesh_shapes.h"

namespace sb {

namespace {

// Room for `extra` more, growing as push_back would: a batch is baked from many sources in a row,
// and room made exactly for each one would copy the whole batch again for every source.
template <typename T>
void makeRoom(std::vector<T>& v, size_t extra) {
  // With 100 held, room for 100 and 10 more to come, this reserves 200 rather than 110.
  if (v.size() + extra > v.capacity()) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

// `material` with the floor of the vertices of `mesh` from `first` on (see bake()).
glm::vec4 floored(glm::vec4 material, const MeshData& mesh, size_t first) {
  // Nothing was appended, so there is no first vertex to start the bounds from.
  if (first >= mesh.positions.size()) return material;
  glm::vec3 lo = mesh.positions[first], hi = lo;
  for (size_t i = first; i < mesh.positions.size(); ++i) {
    lo = glm::min(lo, mesh.positions[i]);
    hi = glm::max(hi, mesh.positions[i]);
  }
  // A post from y = 5 to y = 7 gets the floor 5; a slab 0.1 high keeps the w it came with.
  const bool stands = hi.y - lo.y > 0.3f && std::max(hi.x - lo.x, hi.z - lo.z) < 120.0f;
  if (stands) material.w = lo.y;
  return material;
}

}  // namespace

void StaticBatcher::bake(const BatchSource& source, MeshData& out) {
  const MeshData& in = *source.mesh;
  // The inverse transpose keeps normals perpendicular to their faces under uneven scale; the model
  // matrix itself would tilt them.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(source.model)));
  // Vertices already in `out`. Source indices are shifted by it: with 24 there, index 3 becomes
  // 27.
  const auto base = static_cast<uint32_t>(out.positions.size());
  makeRoom(out.positions, in.positions.size());
  makeRoom(out.normals, in.normals.size());
  makeRoom(out.colors, base + in.positions.size() - out.colors.size());
  for (const glm::vec3& p : in.positions)
    out.positions.push_back(glm::vec3(source.model * glm::vec4(p, 1.0f)));
  for (const glm::vec3& n : in.normals) {
    glm::vec3 w = normalMatrix * n;
    float len = glm::length(w);
    // A normal of no length points up instead of being divided by zero.
    out.normals.push_back(len > 0.0f ? w / len : glm::vec3(0.0f, 1.0f, 0.0f));
  }
  // Earlier vertices that came without colours are filled with white first, or this source's
  // colours would land on them.
  out.colors.resize(base, glm::vec4(1.0f));
  if (in.colors.empty())
    out.colors.resize(out.positions.size(), source.color);
  else
    for (const glm::vec4& c : in.colors) out.colors.push_back(c * source.color);
  // A mesh with its own surfaces (a track's rails, sleepers and ballast) keeps them.
  out.materials.resize(base, glm::vec4(0.8f, 0.0f, 0.0f, -1e4f));
  // Only a full set, one per vertex, counts as its own. Otherwise the source's material serves all
  // its vertices, with a floor measured from the world positions appended above.
  if (in.materials.size() == in.positions.size())
    out.materials.insert(out.materials.end(), in.materials.begin(), in.materials.end());
  else
    out.materials.resize(out.positions.size(), floored(source.material, out, base));
  makeRoom(out.indices, in.indices.size());
  for (uint32_t i : in.indices) out.indices.push_back(base + i);
}

// Only the last section can grow, so the sections stay back to back in index order. With size 50,
// triangles spanning x 0..30, 20..45 and 40..60 give two sections: the first two fit in 0..45, but
// the third would widen that to 60.
std::vector<MeshSection> StaticBatcher::section(const MeshData& mesh, float size) {
  std::vector<MeshSection> sections;
  const auto& p = mesh.positions;
  const auto& idx = mesh.indices;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const glm::vec3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
    const glm::vec3 lo = glm::min(glm::min(a, b), c), hi = glm::max(glm::max(a, b), c);
    if (!sections.empty()) {
      MeshSection& s = sections.back();
      const glm::vec3 wideLo = glm::min(s.min, lo), wideHi = glm::max(s.max, hi);
      // Height is not limited, so a tower's triangles can share one section.
      if (wideHi.x - wideLo.x <= size && wideHi.z - wideLo.z <= size) {
        s.indexCount += 3;
        s.min = wideLo;
        s.max = wideHi;
        continue;
      }
    }
    sections.push_back({static_cast<uint32_t>(i), 3, lo, hi});
  }
  return sections;
}

std::vector<BatchPlan> StaticBatcher::plan(const std::vector<BatchSource>& sources) const {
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
    // The centre of the mesh's bounds, not the object's origin, picks the chunk.
    glm::vec3 centre(s.model * glm::vec4(0.5f * (lo + hi), 1.0f));
    // floor, not a plain cast, keeps chunks equal across zero: with 200 m chunks, x = -10 falls in
    // chunk -1 and x = 10 in chunk 0, where a cast would put both in 0.
    keyed.push_back({s.emissive, static_cast<int32_t>(std::floor(centre.x / chunkSize_)),
                     static_cast<int32_t>(std::floor(centre.z / chunkSize_)), i});
  }
  // Stable, so members of one chunk stay in source order; lit batches (false) sort before emissive
  // ones.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.emissive, a.cx, a.cz) < std::tie(b.emissive, b.cx, b.cz);
  });
  std::vector<BatchPlan> plans;
  for (const Keyed& k : keyed) {
    // Equal keys are now neighbours, so comparing with the last plan is enough.
    if (plans.empty() || plans.back().emissive != k.emissive || plans.back().chunkX != k.cx ||
        plans.back().chunkZ != k.cz)
      plans.push_back({k.emissive, k.cx, k.cz, {}});
    plans.back().members.push_back(k.index);
  }
  return plans;
}

StaticBatch StaticBatcher::bakeBatch(const std::vector<BatchSource>& sources,
                                     const BatchPlan& plan) const {
  StaticBatch batch;
  batch.emissive = plan.emissive;
  batch.chunkX = plan.chunkX;
  batch.chunkZ = plan.chunkZ;
  // Totals are reserved up front so that the arrays need not grow and copy while members are
  // baked.
  size_t vertices = 0, indices = 0;
  for (uint32_t m : plan.members) {
    if (!sources[m].mesh) continue;
    vertices += sources[m].mesh->positions.size();
    indices += sources[m].mesh->indices.size();
  }
  batch.mesh.positions.reserve(vertices);
  batch.mesh.normals.reserve(vertices);
  batch.mesh.colors.reserve(vertices);
  batch.mesh.materials.reserve(vertices);
  batch.mesh.indices.reserve(indices);
  for (uint32_t m : plan.members) {
    if (!sources[m].mesh || sources[m].mesh->empty()) continue;
    bake(sources[m], batch.mesh);
    // Records only what was really baked, so this list can be shorter than the plan's.
    batch.members.push_back(m);
  }
  meshBounds(batch.mesh, batch.min, batch.max);
  batch.sections = section(batch.mesh, sectionSize());
  return batch;
}

std::vector<StaticBatch> StaticBatcher::build(const std::vector<BatchSource>& sources) const {
  std::vector<StaticBatch> batches;
  for (const BatchPlan& p : plan(sources)) batches.push_back(bakeBatch(sources, p));
  return batches;
}

}  // namespace sb
