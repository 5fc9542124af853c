#pragma once
// GameOver: the result screen ("GameOver" scene). Reads the stored outcome of the level just
// played, shows the completion dialog (pays 100 and unlocks the next level of the mode) or the
// failure panel, and offers next level ("Selection"), restart ("GamePlay") and main menu
// ("MainMenu"), each 3 s after the press.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
class Object;
class Text;
}  // namespace sb

namespace game {

class GameOver : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GameOver";
  static void describe(sb::TypeBuilder<GameOver>& t);

  sb::Ref<sb::Object> Loading;              // loading overlay, inactive as built
  sb::Ref<sb::Object> LevelCompleteDialog;  // inactive as built
  sb::Ref<sb::Object> nextBtn;              // active as built
  sb::Ref<sb::Object> LevelFailed;          // failure panel, inactive as built
  sb::Ref<sb::Text> earningText;            // the money this level earned
  sb::Ref<sb::AudioSource> buttonSound;

  // The level last reported by NextLevel (0 before).
  int32_t reportedLevel() const { return level; }

  // Applies the audio switches ("Sound" also governs the music here, then "Music").
  void awake() override;
  // Ad requests, then the result of the current mode.
  void start() override;

  void NextLevelbtn();
  void RestartLevelbtn();
  void GotoMainMenubtn();
  // Reports the level just played to analytics, then loads "Selection".
  void NextLevel();
  void RestartLevel();
  void MainMenu();

 private:
  // Settles a result of one mode: `unlockKey` its unlock counter, `levelKey` its level number.
  void settle(const char* unlockKey, const char* levelKey);
  // Click, overlay, banner, then `op` after 3 s.
  void leaveWith(const char* op);

  int32_t level = 0;
};

}  // namespace game
