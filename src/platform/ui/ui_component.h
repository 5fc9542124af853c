#pragma once
// UIComponent: the base of the UI's components (canvas, rect, image, text, controls, key
// bindings). It tells the UI module when one wakes or is destroyed, so the module rebuilds its
// flattened list of elements before the next input or draw instead of searching every frame.

#include <cstdint>

#include "platform/core/component.h"

namespace sb {

class UIComponent : public Component {
 public:
  // Subclasses that override these call the base first.
  void awake() override;
  void onDestroy() override;

 private:
  friend class UIModule;
  // The UI's input step at whose start this control was on screen and reacting: a press handled
  // later in a step in which the control appeared (a click before it opened its screen) began
  // before the player could see it, and does not reach it.
  uint64_t shownAtStep_ = 0;
};

}  // namespace sb
