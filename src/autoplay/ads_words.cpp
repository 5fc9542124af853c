// The game's ads scenario words, added to the engine's scenario runner.

#include "game.h"
#include "platform/app/app.h"

namespace game {

void addAdsWords(sb::ScenarioRunner& runner, sb::App& app) {
  (void)runner;
  (void)app;
}

}  // namespace game
