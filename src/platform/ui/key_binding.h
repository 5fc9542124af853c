#pragma once
// KeyBinding: a keyboard key that acts on a control, for desktop play: Space the brake, Left and
// Right the junction buttons, H the horn, Up and Down the speed slider, Escape pause.
//
// The control is the Button, HoldButton or Slider on `target` (or on this binding's own object
// when target is empty). Key down clicks a Button and presses a HoldButton; key up releases it.
// For a Slider the value moves by `sliderStep` per second (real time; negative moves down) while
// the key is held. The key acts only while this binding is enabled and active, and the control
// is visible and reacts, just as a finger could only press a button that is on screen. Key names
// are SDL's ("Space", "Left", "H", "Escape"), compared without regard to case.

#include <string>
#include <string_view>

#include "platform/core/object_ref.h"
#include "platform/ui/ui_component.h"

namespace sb {

template <class T>
class TypeBuilder;

class KeyBinding : public UIComponent {
 public:
  static constexpr const char* kTypeName = "KeyBinding";
  static void describe(TypeBuilder<KeyBinding>& t);

  std::string key;
  Ref<Object> target;
  float sliderStep = 10.0f;  // slider units per second while held

  // The object whose control this binding drives.
  Object* targetObject() const;
};

// Whether two of SDL's key names are the same key ("space" and "Space" are).
bool sameKeyName(std::string_view a, std::string_view b);

}  // namespace sb
