/*
 * Works out afresh each frame, from which crossing objects are active, whether the bell sounds,
 * and sets its source's level by the camera's distance.
 */
#include "gameplay/crossing_bell.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "gameplay/game_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

namespace game {

bool CrossingBell::ringing() const {
  const sb::Object* start = crossingStart.get();
  const sb::Object* green = trainGreenLight.get();
  // Without a start volume the bell stays silent; without a green signal only the start volume
  // counts.
  return start && !start->activeSelf() && !(green && green->activeSelf());
}

float CrossingBell::volumeAt(float distance) const {
  if (distance <= nearDistance || range <= nearDistance) return nearVolume;
  const float t = std::clamp((distance - nearDistance) / (range - nearDistance), 0.0f, 1.0f);
  // With the default values, 160 m gives t = 140 / 280 = 0.5 and a level of 0.9 - 0.78 * 0.5 =
  // 0.51.
  return nearVolume + (farVolume - nearVolume) * t;
}

void CrossingBell::update() {
  sb::AudioSource* s = bell.get();
  if (!s) return;
  if (!ringing()) {
    if (s->isPlaying()) s->stop();
    return;
  }
  // While paused the loop plays on at volume 0, so resuming does not start it over.
  float volume = 0.0f;
  if (world().timeScale() > 0.0f) {
    const GameManager* gm = gameManager.get();
    const sb::Object* camera = gm ? gm->mainCamera.get() : nullptr;
    volume = camera
                 ? volumeAt(glm::distance(camera->transform().position(), transform().position()))
                 : nearVolume;
  }
  // Set before play(), so the first sound already has the right level.
  if (s->volume() != volume) s->setVolume(volume);
  if (!s->isPlaying()) s->play();
}

void CrossingBell::describe(sb::TypeBuilder<CrossingBell>& t) {
  t.field("gameManager", &CrossingBell::gameManager);
  t.field("crossingStart", &CrossingBell::crossingStart);
  t.field("trainGreenLight", &CrossingBell::trainGreenLight);
  t.field("bell", &CrossingBell::bell);
  t.field("nearVolume", &CrossingBell::nearVolume);
  t.field("farVolume", &CrossingBell::farVolume);
  t.field("nearDistance", &CrossingBell::nearDistance);
  t.field("range", &CrossingBell::range);
}

}  // namespace game
