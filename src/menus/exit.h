#pragma once
// Exit: the main menu's exit prompt. Yes quits the game at once; no closes the prompt.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
}  // namespace sb

namespace game {

class Exit : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Exit";
  static void describe(sb::TypeBuilder<Exit>& t);

  sb::Ref<sb::AudioSource> buttonSound;

  // Quits without a click.
  void ExitYesButton();
  // Click, then hides the prompt.
  void ExitNoButton();
};

}  // namespace game
