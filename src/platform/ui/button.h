#pragma once
// Button: a tap target. A pointer that goes down and comes up again over the button clicks it:
// onClick runs its bindings once. A KeyBinding on it clicks it on key down.
//
// It reacts only while interactable, enabled and visible (object active in the hierarchy, canvas
// enabled). A button that does not react still covers what is under it. The Image on the same
// object is tinted by the state colours (multiplied with the image colour): normalColor,
// pressedColor while a pointer holds it, disabledColor while it does not react.

#include <glm/vec3.hpp>

#include "platform/core/event.h"
#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class Button : public UIComponent {
 public:
  static constexpr const char* kTypeName = "Button";
  static void describe(TypeBuilder<Button>& t);

  bool interactable = true;
  Event onClick;
  glm::vec3 normalColor{1.0f};
  glm::vec3 pressedColor{0.78f};
  glm::vec3 disabledColor{0.55f};

  // Interactable and enabled (visibility is the UI module's to judge).
  bool reacts() const { return interactable && enabled(); }
  // A pointer is holding it down now.
  bool pressed() const { return holders_ > 0; }
  // The tint for the current state.
  glm::vec3 tint() const;

 private:
  friend class UIModule;
  int holders_ = 0;  // pointers that went down on it and have not come up
};

}  // namespace sb
