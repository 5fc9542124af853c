#pragma once
// RaycastHit: what a ray cast met first.

#include <glm/vec3.hpp>

namespace sb {

class Collider;

struct RaycastHit {
  Collider* collider = nullptr;  // valid until the end of the frame (destroys happen there)
  glm::vec3 point{0.0f};         // world position where the ray enters the collider
  glm::vec3 normal{0.0f};        // outward normal of the face entered
  float distance = 0.0f;         // from the origin, along the normalised direction
};

}  // namespace sb
