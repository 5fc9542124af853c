/*
 * Computes the canvas scale from the window size and describes the fields that control it.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/type_registry.h"

namespace sb {

float Canvas::scaleFor(glm::vec2 windowSize) const {
  float rw = referenceWidth > 0.0f ? referenceWidth : 1280.0f;
  float rh = referenceHeight > 0.0f ? referenceHeight : 720.0f;
  // At least one pixel, so the logarithms below stay finite.
  float sx = std::max(windowSize.x, 1.0f) / rw;
  float sy = std::max(windowSize.y, 1.0f) / rh;
  if (matchSmaller) return std::min(sx, sy);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // With ratios 2 and 1 and m = 0.5 this gives 2^0.5, about 1.41, not the average 1.5.
  return std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.field("sortOrder", &Canvas::sortOrder);
  t.field("referenceWidth", &Canvas::referenceWidth);
  t.field("referenceHeight", &Canvas::referenceHeight);
  t.field("matchSmaller", &Canvas::matchSmaller);
  t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

}  // namespace sb
