// The game's gameplay scenario words, added to the engine's scenario runner.

#include "game.h"
#include "platform/app/app.h"

namespace game {

void addGameplayWords(sb::ScenarioRunner& runner, sb::App& app) {
  (void)runner;
  (void)app;
}

}  // namespace game
