#pragma once
// MeshData: triangle geometry in an object's local space, built procedurally (boxes, cylinders,
// track from a path) and handed to the renderer. Plain data; no GPU resources.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace sb {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;  // per vertex, linear RGBA; empty means the material colour
  // Per vertex: roughness, metallic (0 or 1), surface pattern id, floor height (render/surface.h);
  // empty means the draw's own material (a static batch carries one per vertex).
  std::vector<glm::vec4> materials;
  std::vector<uint32_t> indices;  // triangles

  // Appends `other` (its indices offset), e.g. to batch static geometry.
  void append(const MeshData& other);
  bool empty() const { return indices.empty(); }
};

}  // namespace sb
