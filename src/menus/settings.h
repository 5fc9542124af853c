#pragma once
// Settings: a settings panel with sound and music switches; the only writer of "Sound" and
// "Music" (1 = off, 2 = on). The "on" button of a pair is shown while that setting is on and
// switches it off; the "off" button the other way round. Music acts at once on the background
// music's source, which lives across scenes; sound acts at once on this screen's click.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
class Object;
}  // namespace sb

namespace game {

class Settings : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Settings";
  static void describe(sb::TypeBuilder<Settings>& t);

  sb::Ref<sb::AudioSource> buttonSound;  // the click of the screen the panel belongs to
  sb::Ref<sb::Object> soundOnButton;     // shown as built
  sb::Ref<sb::Object> soundOffButton;    // hidden as built
  sb::Ref<sb::Object> musicOnButton;     // shown as built
  sb::Ref<sb::Object> musicOffButton;    // hidden as built
  int32_t sceneIndex = 0;                // build index of the active scene, every frame

  // Runs the first time the panel is opened in the loaded scene: mirrors the stored switches.
  void start() override;
  void update() override;

  void SoundOnButton();
  void SoundOffButton();
  void MusicOnButton();
  void MusicOffButton();
  // Closes the panel with a click.
  void BackButton();
  // Closes the panel without a click.
  void CLoseButton();

 private:
  void showPair(const sb::Ref<sb::Object>& on, const sb::Ref<sb::Object>& off, bool isOn);
};

}  // namespace game
