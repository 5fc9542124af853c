#pragma once
// The game's side of the journals of level runs (platform/replay/journal.h): a run is a load of
// "GamePlay"; its header names the run ("city-3"), the mode, level and train, and the stored keys
// the level reads; its digest covers the train, its wagons and the road vehicles, and the stored
// keys the level writes; its outcome is the line a replay must end with. Every finished run is
// kept in the save folder as replays/last-<run>.sbj, and the best completed one of each level
// (most stars, then the softest stop, then the shortest time) as replays/best-<run>.sbj, with its
// ghost's trail (gameplay/ghost_race.h) beside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gameplay/run_files.h"
#include "platform/replay/journal_hooks.h"

namespace game {

sb::JournalHooks journalHooks();

// The figures of a finished run, read back from its outcome line; nullopt for a run that was not
// completed.
struct RunResult {
  int32_t stars = 0;
  int32_t stopKmh = 0;
  double seconds = 0.0;
  // Most stars, then the softest stop, then the shortest time.
  bool betterThan(const RunResult& other) const;
};
std::optional<RunResult> completedRun(std::string_view outcome);

}  // namespace game
