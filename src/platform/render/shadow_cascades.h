#pragma once
// The sun's shadow cascades fitted to the camera's view: each cascade covers a slice of the view
// by its bounding sphere (the same size however the camera turns), seen along the sunlight by an
// orthographic projection whose centre is snapped to whole texels of the map, so that the shadows'
// edges stay put as the camera moves instead of shimmering. Plain maths, no GL.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace sb {

struct ShadowCascade {
  glm::mat4 viewProjection{1.0f};  // world to the cascade's clip space (depth -1..1)
  float reach = 0.0f;              // metres from the eye the cascade serves up to
};

struct CameraView {
  glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  float tanHalfY = 0.577f, aspect = 16.0f / 9.0f, nearPlane = 0.3f;
};

// How far towards the sun, beyond a cascade's sphere, casters are still drawn (a tall building
// behind the camera still shades the track ahead).
inline constexpr float kShadowCasterReach = 160.0f;

// The cascade for the view slice `from`..`to` metres, for a map of `texels` a side, lit along
// -toSun.
ShadowCascade fitCascade(const CameraView& view, float from, float to, glm::vec3 toSun, int texels);

}  // namespace sb
