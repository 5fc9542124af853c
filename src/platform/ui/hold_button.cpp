/*
 * Counts holders and fires the events only when the count leaves or reaches zero; tint() reads
 * that same count.
 */
#include "platform/ui/hold_button.h"

#include "platform/core/type_registry.h"

namespace sb {

glm::vec3 HoldButton::tint() const {
  if (!reacts()) return disabledColor;
  return held() ? pressedColor : normalColor;
}

void HoldButton::addHolder() {
  // The count rises before onPress runs, so held() is already true inside its handlers.
  if (holders_++ == 0) onPress.invoke();
}

void HoldButton::removeHolder() {
  // A surplus release is ignored, keeping the count from going negative.
  if (holders_ <= 0) return;
  if (--holders_ == 0) onRelease.invoke();
}

void HoldButton::describe(TypeBuilder<HoldButton>& t) {
  t.field("interactable", &HoldButton::interactable);
  t.field("onPress", &HoldButton::onPress);
  t.field("onRelease", &HoldButton::onRelease);
  t.field("normalColor", &HoldButton::normalColor);
  t.field("pressedColor", &HoldButton::pressedColor);
  t.field("disabledColor", &HoldButton::disabledColor);
}

}  // namespace sb
