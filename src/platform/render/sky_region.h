#pragma once
// The part of the window where the sky can show: above the horizon, and a band below it where
// the land may end before the fog does. Everything lower is covered by the land (or shows the
// clear colour, which is then the sky's colour there). A software rasteriser shades a full-screen
// triangle's every pixel, depth-tested away or not, so the sky is drawn only over this rectangle.
// Plain maths, no GL.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace sb {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;  // from the window's bottom left, in pixels
  bool empty() const { return width <= 0 || height <= 0; }
};

// How far below the horizon the sky is still drawn, as a share of the window's height.
inline constexpr float kSkyBelowHorizon = 0.06f;

// The rectangle of a `width` x `height` window (rows from the bottom) around every pixel whose
// view ray from `eye` points up, or down by less than kSkyBelowHorizon of the window across the
// horizon line; empty when the camera sees only land.
PixelRect skyRegion(const glm::mat4& viewProjection, glm::vec3 eye, int width, int height);

}  // namespace sb
