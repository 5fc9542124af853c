#pragma once
// Where a slider's handle runs: shared by the UI module's input routing (dragging) and its draw
// list and queries (drawing the handle). Private to the UI module's files.

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "platform/ui/slider.h"
#include "platform/ui/ui_tree.h"

namespace sb::ui_detail {

// Where a slider's handle runs, along the slider's axis in window px: the handle stays wholly
// inside the slider's rectangle (its hit area), its centre at `lo` for the minimum and at `hi`
// for the maximum (bottom to top for a vertical slider, left to right otherwise).
struct HandleTravel {
  float size;    // the handle's length along the axis
  float lo, hi;  // the handle's centre at the minimum and at the maximum
  bool vertical;

  HandleTravel(const Slider& s, const WindowRect& r, float scale) : vertical(s.vertical) {
    const float length = std::max(vertical ? r.h : r.w, 0.0f);
    size = std::clamp(s.handleSize * scale, 0.0f, length);
    // Half a pixel in at least, so that even a handle of no size sits on a pixel of the slider.
    const float half = std::min(std::max(size * 0.5f, 0.5f), length * 0.5f);
    const float start = vertical ? r.y + r.h - half : r.x + half;
    const float end = vertical ? r.y + half : r.x + r.w - half;
    lo = start;
    hi = end;
  }
  float along(glm::vec2 p) const { return vertical ? p.y : p.x; }
  float centreAt(float t) const { return lo + (hi - lo) * t; }
  // The value's place 0..1 whose handle centre is at `a` along the axis.
  float fractionAt(float a) const {
    return hi != lo ? std::clamp((a - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  }
  bool onHandle(float a, float t) const { return std::fabs(a - centreAt(t)) <= size * 0.5f; }
};

}  // namespace sb::ui_detail
