// The game's hooks: its types, its scenario words and its autopilot, handed to the engine.

#include "game.h"
#include "gameplay/run_journal.h"

#include "gameplay/played_level.h"
#include "state/build_list.h"
#include "state/level_reward.h"
#include "state/stored_keys.h"

namespace game {

// Builds the table that main() hands to sb::App. The two lambdas pass the engine's objects on to
// each module's own registration function. payAnUnpaidReward and runAutoplay are stored without
// being called, while buildList() and journalHooks() run here.
sb::GameHooks hooks() {
  sb::GameHooks h;
  h.buildList = buildList();
  h.registerTypes = [](sb::Registry& registry) {
    registerStateTypes(registry);
    registerGameplayTypes(registry);
    registerMenuTypes(registry);
    registerAdsTypes(registry);
    registerAnalyticsTypes(registry);
  };
  h.registerScenario = [](sb::ScenarioRunner& runner, sb::App& app) {
    addGameplayWords(runner, app);
    addMenuWords(runner, app);
    addAdsWords(runner, app);
  };
  h.saveOpened = payAnUnpaidReward;
  h.autoplay = runAutoplay;
  h.sceneNeeds = sceneNeeds;
  h.journal = journalHooks();
  // These three give the engine the names of stored settings, not their values.
  h.languageKey = stored::kLanguage;
  h.qualityKey = stored::kGraphics;
  h.qualityPickedKey = stored::kGraphicsPicked;
  return h;
}

}  // namespace game
