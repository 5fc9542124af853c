/*
 * Builds and blends facing rotations, refusing directions that give no usable heading.
 */
#include "gameplay/look_rotation.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace game {

std::optional<glm::quat> lookRotation(glm::vec3 direction, glm::vec3 up) {
  const float len = glm::length(direction);
  // Negated so that a NaN length is refused along with a tiny one.
  if (!(len > 1e-6f)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  if (glm::length(glm::cross(dir, glm::normalize(up))) < 1e-6f) return std::nullopt;
  return glm::quatLookAtLH(dir, up);
}

glm::quat slerpClamped(glm::quat from, glm::quat to, float t) {
  return glm::slerp(from, to, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace game
