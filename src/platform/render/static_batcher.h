#pragma once
// StaticBatcher: merges the meshes of objects that never move into a few big world-space meshes,
// so that a level of thousands of boxes draws in a few dozen calls.
//
// Grouping: by material kind (lit or emissive; each object's colour is baked into its vertices, so
// one lit batch holds every colour) and by a square chunk of the ground (chunkSize metres in X and
// Z, by the object's world centre) so that batches out of view can be culled. Within a batch the
// triangles are cut, in their order, into sections no wider than a quarter of a chunk in X and Z,
// each with its own bounds: an object far larger than a chunk (a 4 km track is one object, in one
// batch) is then drawn only where it is in view, and neighbouring sections in view still go out
// as one draw. The triangles keep their order, so that coplanar faces settle their depth ties as
// before. CPU only; the RenderModule uploads the results.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/path/mesh_data.h"

namespace sb {

// One static object to merge: its local mesh, its local-to-world matrix and its material.
struct BatchSource {
  const MeshData* mesh = nullptr;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  bool emissive = false;
  glm::vec4 material{0.8f, 0.0f, 0.0f, -1e4f};  // its surface (surface.h); the floor is baked
};

// A run of a merged mesh's indices (whole triangles) and the world bounds of their vertices.
struct MeshSection {
  uint32_t firstIndex = 0, indexCount = 0;
  glm::vec3 min{0.0f}, max{0.0f};
};

// Which sources one batch merges: its key and their indices, in source order.
struct BatchPlan {
  bool emissive = false;
  int32_t chunkX = 0, chunkZ = 0;
  std::vector<uint32_t> members;
};

struct StaticBatch {
  bool emissive = false;
  int32_t chunkX = 0, chunkZ = 0;
  MeshData mesh;                      // world space, colours per vertex
  glm::vec3 min{0.0f}, max{0.0f};     // world bounds of `mesh`
  std::vector<MeshSection> sections;  // cover `mesh.indices` in order
  std::vector<uint32_t> members;      // indices into the sources, in source order
};

class StaticBatcher {
 public:
  explicit StaticBatcher(float chunkSize = 200.0f) : chunkSize_(chunkSize) {}

  // Groups and merges `sources`; sources without a mesh or with an empty one are left out.
  // Batches come out ordered by (emissive, chunkX, chunkZ).
  std::vector<StaticBatch> build(const std::vector<BatchSource>& sources) const;

  // build() in two halves, for a caller that spreads the work over frames: the grouping, which
  // costs little, then one batch at a time. bakeBatch leaves out members whose mesh has gone
  // (null or empty) since the plan was made.
  std::vector<BatchPlan> plan(const std::vector<BatchSource>& sources) const;
  StaticBatch bakeBatch(const std::vector<BatchSource>& sources, const BatchPlan& plan) const;

  // Appends `source`'s mesh to `out` transformed to world space with its colour and surface in
  // the vertices. An object that stands up from the ground (taller than a kerb, smaller than a
  // block) gets its lowest point as its floor, for the shader's occlusion where it meets the
  // ground; flat or vast ones (the ground, a road, a track over hills) get none.
  static void bake(const BatchSource& source, MeshData& out);

  // `mesh`'s triangles in order, cut into runs each as long as it can be while its bounds span at
  // most `size` metres in X and in Z (a larger triangle is a run of its own), with their bounds.
  static std::vector<MeshSection> section(const MeshData& mesh, float size);
  // The section size `build` uses.
  float sectionSize() const { return chunkSize_ * 0.25f; }

 private:
  float chunkSize_;
};

}  // namespace sb
