#pragma once
// UIRect: where a UI object sits inside its parent's rectangle, in reference pixels.
//
// Reference space runs +x right and +y up (as the world does), origin at the parent rectangle's
// bottom-left corner. `anchor` picks a point of the parent rectangle as fractions 0..1 (0,0 its
// bottom-left, 1,1 its top-right); `position` moves this rectangle's pivot from that point;
// `pivot` is the point of this rectangle (fractions of its size) that sits there; `size` is its
// width and height. With `stretch` the rectangle instead fills the parent, grown by `size`
// (negative shrinks; the growth is shared by the pivot) and moved by `position`: a full-screen
// panel is {stretch: true, size: 0,0}. Only x and y of the vectors are used.
//
// A UI object without a UIRect fills its parent's rectangle. The object's Transform is not used
// for UI layout.

#include <glm/vec3.hpp>

#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

// A rectangle in reference pixels, +y up: x, y is its bottom-left corner.
struct UIBox {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

class UIRect : public UIComponent {
 public:
  static constexpr const char* kTypeName = "UIRect";
  static void describe(TypeBuilder<UIRect>& t);

  glm::vec3 anchor{0.5f, 0.5f, 0.0f};
  glm::vec3 pivot{0.5f, 0.5f, 0.0f};
  glm::vec3 position{0.0f};
  glm::vec3 size{100.0f, 100.0f, 0.0f};
  bool stretch = false;

  // This rectangle inside `parent` (both in reference pixels).
  UIBox place(const UIBox& parent) const;
};

}  // namespace sb
