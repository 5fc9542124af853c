#pragma once
// Frustum: the six planes of a view-projection matrix, for culling boxes out of view.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace sb {

class Frustum {
 public:
  Frustum() = default;
  // Planes of a clip-space matrix with depth -w..w (OpenGL).
  explicit Frustum(const glm::mat4& viewProjection);

  // False only when the world box lies wholly outside one plane (so it cannot be seen).
  bool intersects(glm::vec3 min, glm::vec3 max) const;

 private:
  glm::vec4 planes_[6]{};
};

// World bounds of the local box min..max under `model` (the box of its eight transformed corners).
void transformBounds(const glm::mat4& model, glm::vec3 min, glm::vec3 max, glm::vec3& outMin,
                     glm::vec3& outMax);

}  // namespace sb
