#pragma once
// Rotations that turn an object's forward axis (+Z) toward a point, for the walker and the
// cameras. Axes as the engine's: +X right, +Y up, +Z forward (left-handed).

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace game {

// The rotation whose forward axis runs along `direction` with its up as close to `up` as it can
// be; nullopt when there is no such rotation (a zero direction, or one along `up`).
std::optional<glm::quat> lookRotation(glm::vec3 direction, glm::vec3 up = glm::vec3(0, 1, 0));

// Spherical interpolation from `from` toward `to`; `t` is kept within 0..1 (no overshoot).
glm::quat slerpClamped(glm::quat from, glm::quat to, float t);

}  // namespace game
