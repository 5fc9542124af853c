/*
 * Converts the train's speed to whole km/h and rewrites the label through the "speed_kmh" text
 * when that number differs from the last one written.
 */
#include "gameplay/speed_readout.h"

#include <cmath>
#include <cstdio>

#include "gameplay/game_manager.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace game {

int32_t SpeedReadout::shownKmh() const {
  const GameManager* gm = gameManager.get();
  if (!gm) return 0;
  const float kmh = gm->trainSpeed() * kmhPerUnit;
  // Rounds to nearest, so 42.6 shows as 43; zero and negative speeds give 0.
  return kmh > 0.0f ? static_cast<int32_t>(std::lround(kmh)) : 0;
}

void SpeedReadout::update() {
  sb::Text* text = label.get();
  // Paused, the speed still settles on the slider's value; what the player reads stands still.
  if (!text || world().timeScale() == 0.0f) return;
  const int32_t kmh = shownKmh();
  // The initial -1 can't equal a shown speed, so the first unpaused update with a label writes
  // even 0.
  if (kmh == lastShown_) return;
  lastShown_ = kmh;
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(kmh));
  sb::texts(world()).format(text->text, "speed_kmh", {{"speed", number}});
}

void SpeedReadout::describe(sb::TypeBuilder<SpeedReadout>& t) {
  t.field("gameManager", &SpeedReadout::gameManager);
  t.field("label", &SpeedReadout::label);
  t.field("kmhPerUnit", &SpeedReadout::kmhPerUnit);
}

}  // namespace game
