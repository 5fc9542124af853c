#pragma once
// GameHooks: what the game hands the engine at start-up. The engine never names a game component;
// the game hands over its scene list and registers its types, its scenario words and its autopilot
// through these.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sb {

class App;
class Registry;
class ScenarioRunner;
class Store;
class StateDigest;
class World;
struct JournalHeader;

// What the game adds to the journal of a level run (app/journal.h): which scene is a run, what
// its header holds, what its digest covers, how it ends and where its journals are kept. Every
// member may be empty except `scene` (empty: no run is journaled).
struct JournalHooks {
  std::string scene;
  // Just before the run's scene loads: the header's fields (the run's name first, as in a file
  // name: "city-3"), and the names of the stored keys the run reads (their values are taken by
  // the engine).
  std::function<void(World&, JournalHeader&)> header;
  std::vector<std::string> storedInts;
  std::vector<std::string> storedStrings;
  // Before a replay loads the scene, after the stored keys are back: the outside answers the
  // header holds (the remote configuration's, as the run saw it).
  std::function<void(World&, const JournalHeader&)> applyHeader;
  // The state a replay must match every second; must not allocate (it runs in the driving frame).
  std::function<void(World&, StateDigest&)> digest;
  // As the run's scene is left (or the game ends): the run's outcome, as a replay must end.
  std::function<std::string(World&)> outcome;
  // A finished run: the game keeps its journal (the bytes) where it wants, beside the save. Not
  // called for a replayed run.
  std::function<void(World&, const JournalHeader&, const std::string& outcome,
                     const std::vector<uint8_t>& journal)>
      runEnded;
};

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
  // Journals of level runs.
  JournalHooks journal;
};

}  // namespace sb
