/*
 * Derives the tint from the button's current state and describes its fields.
 */
#include "platform/ui/button.h"

#include "platform/core/type_registry.h"

namespace sb {

glm::vec3 Button::tint() const {
  // Tested first, so a held button that stops reacting shows disabledColor.
  if (!reacts()) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

void Button::describe(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable);
  t.field("onClick", &Button::onClick);
  t.field("normalColor", &Button::normalColor);
  t.field("pressedColor", &Button::pressedColor);
  t.field("disabledColor", &Button::disabledColor);
}

}  // namespace sb
