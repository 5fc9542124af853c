#pragma once
// CrossingBell: a level crossing's bell. It rings (its looped source plays) from the moment the
// crossing's sequence starts (the train has passed its start volume, which the crossing
// deactivates) until the train's signal at the crossing turns green, that is for as long as the
// train must wait; then it falls silent for good. Its level falls off with the distance from
// the bell to the camera the player sees through (GameManager::mainCamera): `nearVolume` within
// `nearDistance`, down to `farVolume` at `range` and beyond. Silent while the game is paused.
// Main thread only.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
}  // namespace sb

namespace game {

class GameManager;

class CrossingBell : public sb::Component {
 public:
  static constexpr const char* kTypeName = "CrossingBell";
  static void describe(sb::TypeBuilder<CrossingBell>& t);

  sb::Ref<GameManager> gameManager;     // whose camera hears the bell
  sb::Ref<sb::Object> crossingStart;    // the volume that starts the crossing's sequence
  sb::Ref<sb::Object> trainGreenLight;  // the train's green signal: lit once the train may pass
  sb::Ref<sb::AudioSource> bell;        // the bell's loop
  float nearVolume = 0.9f, farVolume = 0.12f;
  float nearDistance = 20.0f, range = 300.0f;

  // True from the crossing's start until the train's signal turns green.
  bool ringing() const;
  // The bell's level heard from `distance` away.
  float volumeAt(float distance) const;

  void update() override;
};

}  // namespace game
