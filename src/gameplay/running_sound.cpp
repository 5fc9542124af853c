/*
 * Turns the train's speed into a share between 0 and 1, and interpolates both pitch and volume
 * from that one share. update() reads the speed from the game manager and writes the results to
 * the audio source; a pause mutes the volume while the pitch still follows the speed.
 */
#include "gameplay/running_sound.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

namespace game {

float RunningSound::share(float speed) const {
  // A topSpeed of zero or less counts as full share and avoids the division. With the defaults,
  // speed 10 gives 10 / 25 = 0.4, hence pitch 0.96.
  return topSpeed > 0.0f ? std::clamp(speed / topSpeed, 0.0f, 1.0f) : 1.0f;
}

float RunningSound::pitchFor(float speed) const {
  return lowPitch + (highPitch - lowPitch) * share(speed);
}

float RunningSound::volumeFor(float speed) const {
  return lowVolume + (highVolume - lowVolume) * share(speed);
}

void RunningSound::update() {
  sb::AudioSource* s = source.get();
  const GameManager* gm = gameManager.get();
  if (!s || !gm) return;
  const float speed = gm->trainSpeed();
  const float volume = world().timeScale() > 0.0f ? volumeFor(speed) : 0.0f;
  const float pitch = pitchFor(speed);
  if (s->volume() != volume) s->setVolume(volume);
  if (s->pitch() != pitch) s->setPitch(pitch);
}

void RunningSound::describe(sb::TypeBuilder<RunningSound>& t) {
  t.field("gameManager", &RunningSound::gameManager);
  t.field("source", &RunningSound::source);
  t.field("topSpeed", &RunningSound::topSpeed);
  t.field("lowPitch", &RunningSound::lowPitch);
  t.field("highPitch", &RunningSound::highPitch);
  t.field("lowVolume", &RunningSound::lowVolume);
  t.field("highVolume", &RunningSound::highVolume);
}

}  // namespace game
