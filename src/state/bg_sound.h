#pragma once
// BGSound: the background-music player. Lives on the object that carries the music's
// AudioSource, comes with the "MainMenu" scene at launch, survives every scene load and exists
// once (later copies destroy their own object as they wake). Each frame it picks the menu or the
// gameplay clip by the build index of the active scene.
//
// Other screens never call it: they reach its AudioSource through `instance` to follow the
// "Music" setting (enable/disable) and the settings panel's music buttons (stop/play).

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioClip;
class AudioSource;
}  // namespace sb

namespace game {

class BGSound : public sb::Component {
 public:
  static constexpr const char* kTypeName = "BGSound";
  static void describe(sb::TypeBuilder<BGSound>& t);

  // The one live player, or null before "MainMenu" first wakes one.
  static BGSound* instance;

  // The music's AudioSource on this object, or null when the scene forgot to add one.
  sb::AudioSource* audioSource() const;

  int32_t sceneIndex = 0;  // build index of the active scene, refreshed every frame
  const sb::AudioClip* GamePlayBG = nullptr;  // gameplay music; owned by the sound bank
  const sb::AudioClip* MainMenuBG = nullptr;  // menu music; owned by the sound bank
  bool change = false;  // true while the gameplay clip is the one last started

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  // Sets `clip` on the source and starts it from its beginning.
  void playClip(const sb::AudioClip* clip);

  bool oneTime = false;  // the menu clip was started on the first visit to index 0
};

}  // namespace game
