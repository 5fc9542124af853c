#pragma once
// Oriented boxes in world space and the two exact tests the physics needs of them: box against
// box (trigger overlaps) and ray against box (ray casts). Plain math on glm; no physics library.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace sb {

// A box in world space: centre, orientation (unit quaternion) and half extents along its own axes.
struct OrientedBox {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};

  // The world-axis-aligned box that encloses this one.
  void aabb(glm::vec3& min, glm::vec3& max) const;
};

// True when the two boxes share volume or touch (separating-axis test over the 15 axes).
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b);

// Where a ray enters a box. `direction` must be unit length. A ray that starts inside the box does
// not hit it (so a walker's own collider never blocks its look-ahead ray). On a hit, `distance`
// is along the ray (0 ≤ distance ≤ maxDistance) and `normal` is the outward face normal.
bool rayHitsBox(const OrientedBox& box, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                float& distance, glm::vec3& normal);

}  // namespace sb
