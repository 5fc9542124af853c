#pragma once
// JournalHooks: what the game hands the journals of level runs; the engine's replay code names
// nothing of the game.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sb {

class StateDigest;
class World;
struct JournalHeader;

// What the game adds to the journal of a level run (replay/journal.h): which scene is a run, what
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
  // What the digest's lead figures follow (StateDigest::lead), as a replay that drifts names it:
  // "second 12: the state differs (<leadName> at (x, y, z) at speed, recorded ...)".
  std::string leadName = "lead";
  // As the run's scene is left (or the game ends): the run's outcome, as a replay must end.
  std::function<std::string(World&)> outcome;
  // A finished run: the game keeps its journal (the bytes) where it wants, beside the save. Not
  // called for a replayed run.
  std::function<void(World&, const JournalHeader&, const std::string& outcome,
                     const std::vector<uint8_t>& journal)>
      runEnded;
};

}  // namespace sb
