#pragma once
// RunningSound: the wheels' sound follows the train. Every frame it sets its source's pitch and
// volume from how fast the driven train really moves (GameManager::trainSpeed): from `lowPitch`
// and `lowVolume` at a standstill up to `highPitch` and `highVolume` at `topSpeed` and above, in a
// straight line between, so 15, 30, 40 and 50 km/h each sound apart. While the game is paused
// the source is silent. Starting and stopping the loop stays GameManager's (it runs only while
// the train moves). The source is written only when a value changes. Main thread only.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
}  // namespace sb

namespace game {

class GameManager;

class RunningSound : public sb::Component {
 public:
  static constexpr const char* kTypeName = "RunningSound";
  static void describe(sb::TypeBuilder<RunningSound>& t);

  sb::Ref<GameManager> gameManager;  // whose driven train is heard
  sb::Ref<sb::AudioSource> source;   // the running loop
  float topSpeed = 25.0f;            // path units per second at which the sound tops out
  float lowPitch = 0.6f, highPitch = 1.5f;
  float lowVolume = 0.25f, highVolume = 0.8f;

  // The pitch and volume for a train moving at `speed`.
  float pitchFor(float speed) const;
  float volumeFor(float speed) const;

  void update() override;

 private:
  float share(float speed) const;
};

}  // namespace game
