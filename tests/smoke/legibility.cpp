#include "legibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace smoke {

namespace {

// A pixel counts as part of a glyph when the texts change it by more than this (sum over RGB).
constexpr int kInkDiff = 60;
constexpr float kPanelAlpha = 0.5f;

double linear(uint8_t c) {
  const double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(const uint8_t p[3]) {
  return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

struct Box {
  float x0, y0, x1, y1;
  bool inside(const Box& o, float margin) const {
    return x0 >= o.x0 + margin && y0 >= o.y0 + margin && x1 <= o.x1 - margin && y1 <= o.y1 - margin;
  }
  bool holds(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

std::string quoted(const sb::UIDrawItem& t) {
  return "\"" + t.text + "\"";
}

std::string figure(const char* format, double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Where the line is drawn, from its measured width and its alignment in its box (window px).
Box lineBox(const sb::UIDrawItem& t) {
  float x = t.x;
  if (t.align == sb::TextAlign::Center) x = t.x + 0.5f * (t.w - t.textWidth);
  if (t.align == sb::TextAlign::Right) x = t.x + t.w - t.textWidth;
  const float lineHeight = t.fontSize * 1.17f;  // the UI font's ascent and descent
  const float y = t.y + 0.5f * (t.h - lineHeight);
  return {x, y, x + t.textWidth, y + lineHeight};
}

struct Ink {
  std::vector<int> pixels;  // indices of the glyphs' pixels
  Box bounds{0, 0, 0, 0};
  uint8_t colour[3] = {0, 0, 0};
};

Ink inkOf(const Box& line, const Picture& drawn, const Picture& bare) {
  Ink ink;
  const int x0 = std::max(0, static_cast<int>(std::floor(line.x0)) - 2);
  const int y0 = std::max(0, static_cast<int>(std::floor(line.y0)) - 2);
  const int x1 = std::min(drawn.width, static_cast<int>(std::ceil(line.x1)) + 2);
  const int y1 = std::min(drawn.height, static_cast<int>(std::ceil(line.y1)) + 2);
  int strongest = 0;
  std::vector<int> diffs;
  ink.bounds = {1e9f, 1e9f, -1e9f, -1e9f};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int i = (y * drawn.width + x) * 3;
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(drawn.rgb[i + c] - bare.rgb[i + c]);
      if (d <= kInkDiff) continue;
      ink.pixels.push_back(i);
      diffs.push_back(d);
      strongest = std::max(strongest, d);
      ink.bounds = {std::min(ink.bounds.x0, float(x)), std::min(ink.bounds.y0, float(y)),
                    std::max(ink.bounds.x1, float(x + 1)), std::max(ink.bounds.y1, float(y + 1))};
    }
  // The text's colour: the glyphs' cores, where the texts change the picture most.
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (size_t k = 0; k < ink.pixels.size(); ++k) {
    if (diffs[k] * 4 < strongest * 3) continue;
    for (int c = 0; c < 3; ++c) sum[c] += drawn.rgb[ink.pixels[k] + c];
    ++n;
  }
  for (int c = 0; c < 3 && n > 0; ++c) ink.colour[c] = static_cast<uint8_t>(sum[c] / n + 0.5);
  return ink;
}

// The topmost panel drawn under the middle of the line before it, or null.
const sb::UIDrawItem* panelUnder(const sb::UIDrawList& list, size_t textIndex, const Box& ink) {
  const float cx = 0.5f * (ink.x0 + ink.x1), cy = 0.5f * (ink.y0 + ink.y1);
  for (size_t i = textIndex; i-- > 0;) {
    const sb::UIDrawItem& r = list[i];
    if (r.kind != sb::UIDrawItem::Kind::Rect || r.color.w < kPanelAlpha) continue;
    if (Box{r.x, r.y, r.x + r.w, r.y + r.h}.holds(cx, cy)) return &r;
  }
  return nullptr;
}

enum class Cover { None, Part, Whole };

// Whether a panel drawn after the text covers its line: whole (a dialog's dim over the screen:
// the text is not meant to be read then), or only part of it (a button over a title).
Cover coverOver(const sb::UIDrawList& list, size_t textIndex, const Box& ink) {
  Cover cover = Cover::None;
  for (size_t i = textIndex + 1; i < list.size(); ++i) {
    const sb::UIDrawItem& r = list[i];
    if (r.kind != sb::UIDrawItem::Kind::Rect || r.color.w < kPanelAlpha) continue;
    const Box b{r.x, r.y, r.x + r.w, r.y + r.h};
    if (ink.inside(b, 0.0f)) return Cover::Whole;
    if (b.x0 < ink.x1 && ink.x0 < b.x1 && b.y0 < ink.y1 && ink.y0 < b.y1) cover = Cover::Part;
  }
  return cover;
}

}  // namespace

double contrastRatio(const uint8_t a[3], const uint8_t b[3]) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> legibilityFaults(const sb::UIDrawList& list, const Picture& drawn,
                                          const Picture& bare) {
  std::vector<std::string> faults;
  const Box window{0, 0, float(drawn.width), float(drawn.height)};
  for (size_t i = 0; i < list.size(); ++i) {
    const sb::UIDrawItem& t = list[i];
    if (t.kind != sb::UIDrawItem::Kind::Text || t.text.empty() || t.color.w <= 0.0f) continue;
    const float css = t.fontSize * cssPerWindowPx(drawn.width);
    if (css < kSmallestCssPx)
      faults.push_back(quoted(t) + " is " + figure("%.1f", css) + " CSS px (under 12)");
    if (t.textWidth > t.w + 1.0f)
      faults.push_back(quoted(t) + " runs past its box (" + figure("%.0f", t.textWidth) +
                       " px in " + figure("%.0f", t.w) + ")");
    const Box line = lineBox(t);
    if (!line.inside(window, 0.0f)) faults.push_back(quoted(t) + " is cut by the window's edge");
    const Ink ink = inkOf(line, drawn, bare);
    if (ink.pixels.size() < 8) continue;  // covered by what is drawn after it: not seen
    const Cover cover = coverOver(list, i, ink.bounds);
    if (cover == Cover::Whole) continue;
    if (cover == Cover::Part) faults.push_back(quoted(t) + " is partly covered");
    const sb::UIDrawItem* panel = panelUnder(list, i, ink.bounds);
    if (!panel)
      faults.push_back(quoted(t) + " stands straight on the 3D view (no panel under it)");
    else if (!ink.bounds.inside({panel->x, panel->y, panel->x + panel->w, panel->y + panel->h},
                                1.0f))
      faults.push_back(quoted(t) + " runs into its panel's edge");
    // The worst tenth of the glyphs' pixels against what lies behind them.
    std::vector<double> ratios;
    ratios.reserve(ink.pixels.size());
    for (int p : ink.pixels) ratios.push_back(contrastRatio(ink.colour, &bare.rgb[p]));
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
    const double ratio = ratios[ratios.size() / 10];
    const double needed = css >= kLargeCssPx ? kLargeContrast : kContrast;
    if (ratio < needed)
      faults.push_back(quoted(t) + " has a contrast of " + figure("%.2f", ratio) + ":1 (needs " +
                       figure("%.1f", needed) + ":1)");
  }
  return faults;
}

}  // namespace smoke
