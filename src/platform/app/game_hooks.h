#pragma once
// GameHooks: what the game hands the engine at start-up. The engine never names a game component;
// the game hands over its scene list and registers its types, its scenario words and its autopilot
// through these.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/replay/journal_hooks.h"

namespace sb {

class App;
class Registry;
class ScenarioRunner;
class Store;
class World;

struct GameHooks {
  // The game's scene names by build index; launch loads index 0.
  std::vector<std::string> buildList;
  // Registers the game's component types (after the engine's own).
  std::function<void(Registry&)> registerTypes;
  // Adds the game's scenario commands and conditions.
  std::function<void(ScenarioRunner&, App&)> registerScenario;
  // Called once the save is open, before the first scene loads: for the game to settle what a
  // run that ended early left undone.
  std::function<void(Store&)> saveOpened;
  // --autoplay: plays the campaign; returns the exit status.
  std::function<int(App&)> autoplay;
  // The files a scene's load reads that depend on the game's state (World::setSceneNeeds): where
  // files arrive late (the browser), the load waits for these.
  std::function<std::vector<std::string>(World&, const std::string& scene)> sceneNeeds;
  // The stored keys of the renderer's quality tier and of the player having picked it
  // (RenderModule::keepQualityIn); none: the tier stays High.
  std::string qualityKey, qualityPickedKey;
  // Journals of level runs.
  JournalHooks journal;
  // The stored string that holds the player's choice of language (texts.h); a game played in a
  // window follows the system's languages under it, every other run (a scenario, the autopilot,
  // a replay) the fallback until the stored choice names another. "": the fallback always.
  std::string languageKey;
};

}  // namespace sb
