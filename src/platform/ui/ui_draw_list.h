#pragma once
// UIDrawList: what the UI asks the renderer to draw this frame, built by UIModule::buildDrawList.
//
// Items are in draw order (first drawn first; later items cover earlier ones): canvases by
// sortOrder, then each canvas's objects in hierarchy order (a parent before its children, earlier
// siblings before later ones), then the overlays (stand-in ads) in the order they were added.
//
// Coordinates are window pixels, origin at the top left, +y down: x, y is the top-left corner of
// the item's rectangle, w, h its size. Colours are straight (not premultiplied) RGBA in 0..1.
//
//   Rect  a filled rectangle with rounded corners `radius` (window px; 0 = square corners), and an
//         outline of `outlineWidth` px drawn inside the rectangle's edge in `outlineColor` when
//         outlineWidth > 0. A fill with alpha 0 and an outline draws only the outline.
//   Text  one line of UTF-8 `text`, placed inside the rectangle by `align` horizontally and
//         centred vertically; `fontSize` is the pixel height to rasterise at (already scaled to
//         the window), `bold` picks the bold face. `textWidth` is the width the UI measured for it
//         at that size (the renderer may use it for alignment). The font file is
//         UIModule::measurer().fontPath(bold); empty when no font was found.
//
// Memory: the list keeps its items and their strings between frames; rebuilding it with the same
// texts does not allocate. Main thread only; valid until the next buildDrawList.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace sb {

enum class TextAlign { Left, Center, Right };

struct UIDrawItem {
  enum class Kind { Rect, Text };
  Kind kind = Kind::Rect;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // window px, top-left origin
  glm::vec4 color{1.0f};
  // Rect
  float radius = 0.0f;
  glm::vec4 outlineColor{0.0f};
  float outlineWidth = 0.0f;
  // Text
  std::string text;
  float fontSize = 0.0f;
  float textWidth = 0.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

class UIDrawList {
 public:
  // Forgets the items but keeps their storage.
  void clear() { count_ = 0; }
  // Appends a rounded rectangle.
  void addRect(float x, float y, float w, float h, glm::vec4 color, float radius = 0.0f,
               glm::vec4 outlineColor = glm::vec4(0.0f), float outlineWidth = 0.0f) {
    UIDrawItem& it = next(UIDrawItem::Kind::Rect, x, y, w, h, color);
    it.radius = radius;
    it.outlineColor = outlineColor;
    it.outlineWidth = outlineWidth;
  }
  // Appends a text run.
  void addText(std::string_view text, float x, float y, float w, float h, float fontSize,
               glm::vec4 color, TextAlign align, bool bold, float textWidth) {
    UIDrawItem& it = next(UIDrawItem::Kind::Text, x, y, w, h, color);
    it.text.assign(text.data(), text.size());
    it.fontSize = fontSize;
    it.align = align;
    it.bold = bold;
    it.textWidth = textWidth;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const UIDrawItem& operator[](size_t i) const { return items_[i]; }
  const UIDrawItem* begin() const { return items_.data(); }
  const UIDrawItem* end() const { return items_.data() + count_; }

 private:
  UIDrawItem& next(UIDrawItem::Kind kind, float x, float y, float w, float h, glm::vec4 color) {
    if (count_ == items_.size()) items_.emplace_back();
    UIDrawItem& it = items_[count_++];
    it.kind = kind;
    it.x = x;
    it.y = y;
    it.w = w;
    it.h = h;
    it.color = color;
    return it;
  }

  std::vector<UIDrawItem> items_;
  size_t count_ = 0;
};

}  // namespace sb
