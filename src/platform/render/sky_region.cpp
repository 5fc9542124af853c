#include "platform/render/sky_region.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace sb {

namespace {

// How far the view ray through a window point (x, y in -1..1) rises per unit of its length
// towards the far plane, up to a positive factor. The far plane's points all share one w under a
// perspective (or an orthographic) projection, so this is linear across the window: the horizon
// is a straight line on it.
float rise(const glm::mat4& inverse, glm::vec3 eye, glm::vec2 p) {
  const glm::vec4 far = inverse * glm::vec4(p, 1.0f, 1.0f);
  return far.y / far.w - eye.y;
}

}  // namespace

PixelRect skyRegion(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const glm::mat4 inverse = glm::inverse(viewProjection);
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float g[4];
  for (int i = 0; i < 4; ++i) g[i] = rise(inverse, eye, corners[i]);
  // The line moved down across itself by the band's height, k x height pixels: the rise's change
  // per pixel across and up the window, times that.
  const glm::vec2 perPixel((g[1] - g[0]) / static_cast<float>(width),
                           (g[3] - g[0]) / static_cast<float>(height));
  const float shift = kSkyBelowHorizon * static_cast<float>(height) * glm::length(perPixel);
  std::vector<glm::vec2> inside;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const float a = g[i] + shift, b = g[j] + shift;
    if (a >= 0.0f) inside.push_back(corners[i]);
    if ((a >= 0.0f) != (b >= 0.0f)) inside.push_back(glm::mix(corners[i], corners[j], a / (a - b)));
  }
  if (inside.empty()) return {};
  glm::vec2 lo(1.0f), hi(-1.0f);
  for (const glm::vec2& p : inside) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // To whole pixels, a pixel wider on each side.
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  const glm::ivec2 from = glm::clamp(glm::ivec2(glm::floor((lo * 0.5f + 0.5f) * size)) - 1,
                                     glm::ivec2(0), glm::ivec2(width, height));
  const glm::ivec2 to = glm::clamp(glm::ivec2(glm::ceil((hi * 0.5f + 0.5f) * size)) + 1,
                                   glm::ivec2(0), glm::ivec2(width, height));
  return {from.x, from.y, to.x - from.x, to.y - from.y};
}

}  // namespace sb
