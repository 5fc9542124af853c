#pragma once
// InputHelp: help that shows the controls in the player's hands. On a touch device (or once a
// finger has touched) the touch help shows; once a key has been pressed, or on a device without
// touch and no game controller in use, the keys' help; both where both were used. Once a game
// controller has been used, its help (`padHelp`) takes the place of the touch help. Read each frame
// from the UI module's record of the inputs used (UIModule::inputsUsed), so a key pressed on the
// panel itself adds the keys.
//
// With both shown, `keysHelp` moves down by `bothShift` reference px (below the touch help) and
// `frame` grows by `bothGrow`; without the keys' help it grows by `withoutKeysGrow` (less than 0:
// the touch or pad help is shorter); with 0 (the default) they stay where the scene put them.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class InputHelp : public sb::Component {
 public:
  static constexpr const char* kTypeName = "InputHelp";
  static void describe(sb::TypeBuilder<InputHelp>& t);

  sb::Ref<sb::Object> touchHelp;
  sb::Ref<sb::Object> keysHelp;
  sb::Ref<sb::Object> padHelp;
  sb::Ref<sb::Object> frame;  // the panel behind them, grown when both show
  float bothShift = 0.0f;
  float bothGrow = 0.0f;
  float withoutKeysGrow = 0.0f;

  void start() override;
  void update() override;

 private:
  void place(bool both, bool keys);
  float keysY_ = 0.0f, frameH_ = 0.0f;  // as the scene placed them
  bool placed_ = false, both_ = false, keys_ = true;
};

}  // namespace game
