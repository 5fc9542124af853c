#pragma once
// HoldButton: a button held down (brake, junction left/right). onPress runs when the first holder
// goes down on it, onRelease when the last holder lets go. Holders are pointers and keys; each
// pointer holds at most one hold button, so two fingers can hold two buttons at once.
//
// A pointer stops holding when it comes up, when it slides off the button (or onto something
// covering it), when the gesture is cancelled, and when the button stops reacting or is hidden
// while held; each of these releases. Reacts only while interactable, enabled and visible.

#include <glm/vec3.hpp>

#include "platform/core/event.h"
#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class HoldButton : public UIComponent {
 public:
  static constexpr const char* kTypeName = "HoldButton";
  static void describe(TypeBuilder<HoldButton>& t);

  bool interactable = true;
  Event onPress;
  Event onRelease;
  glm::vec3 normalColor{1.0f};
  glm::vec3 pressedColor{0.78f};
  glm::vec3 disabledColor{0.55f};

  bool reacts() const { return interactable && enabled(); }
  // Held down by at least one pointer or key.
  bool held() const { return holders_ > 0; }
  glm::vec3 tint() const;

 private:
  friend class UIModule;
  // One more holder; onPress on the first.
  void addHolder();
  // One holder fewer; onRelease when none is left.
  void removeHolder();

  int holders_ = 0;
};

}  // namespace sb
