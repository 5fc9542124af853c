#pragma once
// UIComponent: the base of the UI's components (canvas, rect, image, text, controls, key
// bindings). It tells the UI module when one wakes or is destroyed, so the module rebuilds its
// flattened list of elements before the next input or draw instead of searching every frame.

#include "platform/core/component.h"

namespace sb {

class UIComponent : public Component {
 public:
  // Subclasses that override these call the base first.
  void awake() override;
  void onDestroy() override;
};

}  // namespace sb
