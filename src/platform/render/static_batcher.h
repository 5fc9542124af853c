#pragma once
// StaticBatcher: merges the meshes of objects that never move into a few big world-space meshes,
// so that a level of thousands of boxes draws in a few dozen calls.
//
// Grouping: by material kind (lit or emissive; each object's colour is baked into its vertices, so
// one lit batch holds every colour) and by a square chunk of the ground (chunkSize metres in X and
// Z, by the object's world centre) so that batches out of view can be culled. CPU only; the
// RenderModule uploads the results.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/mesh_data.h"

namespace sb {

// One static object to merge: its local mesh, its local-to-world matrix and its material.
struct BatchSource {
  const MeshData* mesh = nullptr;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  bool emissive = false;
};

struct StaticBatch {
  bool emissive = false;
  int32_t chunkX = 0, chunkZ = 0;
  MeshData mesh;                   // world space, colours per vertex
  glm::vec3 min{0.0f}, max{0.0f};  // world bounds of `mesh`
  std::vector<uint32_t> members;   // indices into the sources, in source order
};

class StaticBatcher {
 public:
  explicit StaticBatcher(float chunkSize = 200.0f) : chunkSize_(chunkSize) {}

  // Groups and merges `sources`; sources without a mesh or with an empty one are left out.
  // Batches come out ordered by (emissive, chunkX, chunkZ).
  std::vector<StaticBatch> build(const std::vector<BatchSource>& sources) const;

  // Appends `source`'s mesh to `out` transformed to world space with its colour in the vertices.
  static void bake(const BatchSource& source, MeshData& out);

 private:
  float chunkSize_;
};

}  // namespace sb
