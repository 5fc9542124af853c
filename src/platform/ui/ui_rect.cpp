/*
 * Works out a rectangle's box from its parent's, and registers the fields that place it.
 */
#include "platform/ui/ui_rect.h"

#include "platform/core/type_registry.h"

namespace sb {

UIBox UIRect::place(const UIBox& parent) const {
  UIBox r;
  if (stretch) {
    r.w = parent.w + size.x;
    r.h = parent.h + size.y;
    // With a parent 1280 wide at x 0, size.x -20 and pivot.x 0.5, the box runs from 10 to 1270.
    r.x = parent.x - size.x * pivot.x + position.x;
    r.y = parent.y - size.y * pivot.y + position.y;
    return r;
  }
  r.w = size.x;
  r.h = size.y;
  r.x = parent.x + anchor.x * parent.w + position.x - pivot.x * size.x;
  r.y = parent.y + anchor.y * parent.h + position.y - pivot.y * size.y;
  return r;
}

void UIRect::describe(TypeBuilder<UIRect>& t) {
  t.field("anchor", &UIRect::anchor);
  t.field("pivot", &UIRect::pivot);
  t.field("position", &UIRect::position);
  t.field("size", &UIRect::size);
  t.field("stretch", &UIRect::stretch);
}

}  // namespace sb
