#pragma once
// Whether every text of a drawn frame can be read on the smallest phone screen the game supports:
// 640×360 CSS px in landscape, which the smoke test's 1280×720 window is at a device ratio of 2,
// and a 640×360 window at a ratio of 1.
//
// What is checked, for each text the UI drew (from the frame's draw list):
// - its size: at least 12 CSS px;
// - its contrast, measured on the picture: the text's own colour where its glyphs are drawn,
//   against what the picture shows there without the texts, at least 4.5:1 (3:1 from 24 CSS px);
// - that it sits on a panel (a UI rectangle at least half opaque under the whole line), never
//   straight on the 3D view;
// - that the line fits its own box and its panel, lies inside the window, and nothing drawn after
//   it covers part of it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_draw_list.h"

namespace smoke {

// A picture as read back: RGB, 3 bytes a pixel, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// CSS px per window px of a window as the smallest phone shows it: 640×360 CSS px, whatever the
// window's size (1280×720 is that at ratio 2).
inline float cssPerWindowPx(int windowWidth) {
  return 640.0f / static_cast<float>(windowWidth);
}
constexpr float kSmallestCssPx = 12.0f;
constexpr float kLargeCssPx = 24.0f;
constexpr double kContrast = 4.5;
constexpr double kLargeContrast = 3.0;

// WCAG's contrast ratio of two sRGB colours (0..255 a channel): 1 to 21.
double contrastRatio(const uint8_t a[3], const uint8_t b[3]);

// One line for each fault of the texts in `list`; `drawn` is the frame with its texts, `bare`
// the same frame drawn again with every text hidden.
std::vector<std::string> legibilityFaults(const sb::UIDrawList& list, const Picture& drawn,
                                          const Picture& bare);

}  // namespace smoke
