/*
 * Fits a sun shadow map's orthographic view around one slice of the camera's view, as a sphere
 * whose size ignores where the camera turns, snapped to whole texels.
 */
#include "platform/render/shadow_cascades.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace sb {

ShadowCascade fitCascade(const CameraView& view, float from, float to, glm::vec3 toSun,
                         int texels) {
  // The sphere through the slice's near and far corners, centred on the view axis (at the far
  // plane when that is nearer).
  const float k2 = view.tanHalfY * view.tanHalfY * (1.0f + view.aspect * view.aspect);
  const float centreAt = std::min(0.5f * (to + from) * (1.0f + k2), to);
  const float radius =
      std::ceil(std::sqrt((to - centreAt) * (to - centreAt) + to * to * k2) + 1.0f);
  const glm::vec3 centre = view.eye + view.forward * centreAt;

  const glm::vec3 dir = -glm::normalize(toSun);
  // With the sun nearly overhead, a Y up vector would be almost parallel to dir and lookAt's cross
  // product would degenerate.
  const glm::vec3 upRef = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, upRef);
  glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  const float texel = 2.0f * radius / static_cast<float>(std::max(texels, 1));
  // Moving in whole texels keeps shadow edges from shimmering as the camera moves: at texel 0.5,
  // 3.7 becomes 3.5.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // The near plane is pulled back towards the sun so casters outside the sphere still land in the
  // map.
  const glm::mat4 projection =
      glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                      c.z - radius - kShadowCasterReach, c.z + radius);
  return {projection * lightView, to};
}

}  // namespace sb
