/*
 * Supplies the game's side of the run journal, as callbacks gathered in journalHooks(). A run's
 * header names its level and fixes the time its seconds count from, the digest sums up the state
 * of play, and the outcome becomes one line of text. When a run ends, runEnded() keeps its journal
 * as the last run and, if that line parses as a completed run better than the kept one, as the
 * best run along with the ghost's trail. The outcome text is therefore also data: outcome() writes
 * it and completedRun() reads it back.
 */
#include "gameplay/run_journal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ads/ads_on_off.h"
#include "gameplay/game_manager.h"
#include "gameplay/ghost_race.h"
#include "gameplay/level_lines.h"
#include "gameplay/train_controller.h"
#include "platform/core/regular_file.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/replay/journal.h"
#include "platform/services/services_module.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr const char* kScene = scene::kNames[scene::kGamePlay];

// Game time at the start of the run under way (or being replayed): the run's time counts from it.
double g_runStart = 0.0;

// A missing object adds a single false, while an inactive one adds false and its position, so the
// two feed the digest differently.
void addObject(sb::StateDigest& d, const sb::Object* o) {
  if (!o) {
    d.add(false);
    return;
  }
  const glm::vec3 p = o->transform().position();
  d.add(o->activeInHierarchy());
  d.add(p.x);
  d.add(p.y);
  d.add(p.z);
}

// Feeds the digest in a fixed order, so adding, dropping or moving a value here changes the result
// for the same state of play. It only reads the world.
void digest(sb::World& world, sb::StateDigest& d) {
  auto* gm = world.findObjectOfType<GameManager>(true);
  if (!gm) {
    d.lead(0, 0, 0, 0);
  } else {
    const int32_t t = world.store().getInt(stored::kTrain);
    // A stored train number outside the list gives no engine: the lead position is then zero,
    // though the manager's speed is still used.
    const sb::Object* engine = t >= 0 && static_cast<size_t>(t) < gm->trainsEngine.size()
                                   ? gm->trainsEngine[t].get()
                                   : nullptr;
    const glm::vec3 p = engine ? engine->transform().position() : glm::vec3(0.0f);
    d.lead(p.x, p.y, p.z, gm->trainSpeed());
    if (engine) {
      if (const auto* f = engine->getComponent<sb::PathFollower>()) {
        d.add(f->followSpeed());
        d.add(f->enabled());
      }
    }
    for (const auto& wagon : gm->wagons()) addObject(d, wagon.get());
    for (const auto& level : gm->cityLevels) {
      const sb::Object* o = level.get();
      // Cars of levels that are not active in the scene are left out, so only the levels in play
      // count.
      if (!o || !o->activeInHierarchy()) continue;
      if (const auto* lines = o->getComponent<LevelLines>())
        for (const auto& car : lines->trafficCars) addObject(d, car.get());
    }
    for (const auto& level : gm->forestLevels) {
      const sb::Object* o = level.get();
      if (!o || !o->activeInHierarchy()) continue;
      if (const auto* lines = o->getComponent<LevelLines>())
        for (const auto& car : lines->trafficCars) addObject(d, car.get());
    }
    d.add(gm->isCrossed);
    d.add(gm->isTrainCollided);
  }
  d.add(world.timeScale());
  const sb::Store& s = world.store();
  d.add(std::string_view(s.getString(stored::kGameOver)));
  d.add(std::string_view(s.getString(stored::kFailCause)));
  d.add(s.getInt(stored::kLastStars));
  d.add(s.getInt(stored::kLastStopKmh));
  d.add(s.getInt(stored::kLastOverLimitTenths));
}

// The run's end as one line: "LevelComplete, 3 stars, stop 12 km/h, 84.20 s",
// "LevelFailed (TooFast), 71.30 s", or "left, 20.00 s" for a run left before its outcome.
std::string outcome(sb::World& world) {
  // A run that started at game time 10.0 and ends at 94.2 gives "84.20 s".
  const double seconds = world.time() - g_runStart;
  char tail[48];
  std::snprintf(tail, sizeof tail, "%.2f s", seconds);
  const auto* controller = world.findObjectOfType<TrainController>(false);
  if (!controller || !controller->levelEnded()) return std::string("left, ") + tail;
  const sb::Store& s = world.store();
  const std::string& result = s.getString(stored::kGameOver);
  if (result == stored::kLevelComplete) {
    char figures[96];
    // completedRun() scans for exactly this wording, and it also reads the lines of journals kept
    // earlier; a change here must be matched there, or completed runs no longer count as such.
    std::snprintf(figures, sizeof figures, ", %d stars, stop %d km/h, ",
                  s.getInt(stored::kLastStars), s.getInt(stored::kLastStopKmh));
    return result + figures + tail;
  }
  return result + " (" + s.getString(stored::kFailCause) + "), " + tail;
}

// Besides filling the fields, this starts the run's clock, so it has to run before outcome() is
// asked for the seconds. With both modes stored as 1 the city names the run. The "run" field later
// becomes part of the file names in runEnded().
void header(sb::World& world, sb::JournalHeader& h) {
  const sb::Store& s = world.store();
  const bool city = s.getInt(stored::kCityMode) == 1;
  const int32_t level = s.getInt(city ? stored::kCityLevel : stored::kForestLevel);
  h.setField("run", runName(city, level));
  h.setField("mode", city ? "city" : "forest");
  h.setField("level", std::to_string(level));
  h.setField("train", std::to_string(s.getInt(stored::kTrain)));
  h.setField("ads", AdsOnOff::adsOnOffBool ? "on" : "off");
  g_runStart = world.time();
}

// The counterpart of header() for a replay: the start time comes from the recorded clock instead
// of the world, so that outcome() counts seconds from the same point. Any "ads" value other than
// "on" turns the ads off.
void applyHeader(sb::World&, const sb::JournalHeader& h) {
  AdsOnOff::adsOnOffBool = h.field("ads") == "on";
  g_runStart = h.clock.time;
}

// Replaces one of the run files with `bytes` (written whole, synced, then renamed over the old
// one); one log line when it cannot be kept, or when something that is not a file stood there.
bool keepFile(sb::World& world, const std::string& path, std::string_view bytes) {
  std::string why, aside;
  const bool kept = sb::replaceOwnFile(path, bytes, why, &aside);
  if (!aside.empty())
    world.log().write("journal: " + path + " was not a file; kept aside as " + aside);
  if (!kept) world.log().write("journal: cannot write " + path + " (" + why + ")");
  return kept;
}

// The outcome line of a kept journal, "" when it cannot be read (what stands there when it is
// not a file is left for the replacement to set aside).
std::string keptOutcome(const std::string& path) {
  std::string error;
  auto j = sb::readJournalFile(path, sb::journalBuildId(), error);
  return j ? j->outcome : std::string();
}

// The steps go from the least demanding file to the most: every run is kept as the last one, only
// a completed run goes on to be compared, and only a better one replaces the best. A failure to
// write the journal at either stage ends the work there. Without a save folder or a run name
// nothing is written.
void runEnded(sb::World& world, const sb::JournalHeader& h, const std::string& result,
              const std::vector<uint8_t>& journal) {
  auto* services = world.module<sb::ServicesModule>();
  const std::string& run = h.field("run");
  if (!services || services->saveDir().empty() || run.empty()) return;
  const std::string& dir = services->saveDir();
  std::string why, aside;
  const bool folder = sb::ownFolder(replaysFolder(dir), why, &aside);
  if (!aside.empty())
    world.log().write("journal: " + replaysFolder(dir) + " was not a folder; kept aside as " +
                      aside);
  if (!folder) {
    world.log().write("journal: cannot keep runs in " + replaysFolder(dir) + " (" + why + ")");
    return;
  }
  // This view borrows the journal's bytes without copying them; both writes below use it while the
  // caller's vector is alive.
  const std::string_view bytes(reinterpret_cast<const char*>(journal.data()), journal.size());
  if (!keepFile(world, lastRunFile(dir, run), bytes)) return;
  const auto now = completedRun(result);
  if (!now) return;
  const std::string best = bestRunFile(dir, run);
  // A best journal that is absent or cannot be read yields an empty line, which does not parse, so
  // the present run takes its place without a comparison.
  const auto kept = completedRun(keptOutcome(best));
  if (kept && !now->betterThan(*kept)) return;
  // The ghost describes the best journal: it follows only a journal that was kept, and a ghost
  // that cannot follow goes (a ghost of another run would race the player against it).
  if (!keepFile(world, best, bytes)) return;
  const auto* race = world.findObjectOfType<GhostRace>(true);
  if (race && !keepFile(world, bestTrailFile(dir, run), race->trailBytes()))
    ::unlink(bestTrailFile(dir, run).c_str());
}

}  // namespace

// Stars decide first, then the lower stopping speed, then the shorter time. With 3 stars each, a
// stop at 12 km/h in 84 s beats one at 15 km/h in 70 s. Equal runs are not better, so the kept
// best stays on a tie.
bool RunResult::betterThan(const RunResult& o) const {
  if (stars != o.stars) return stars > o.stars;
  if (stopKmh != o.stopKmh) return stopKmh < o.stopKmh;
  return seconds < o.seconds;
}

std::optional<RunResult> completedRun(std::string_view line) {
  RunResult r;
  // The copy gives sscanf the terminating zero that a string_view does not promise.
  const std::string text(line);
  // All three numbers must be read. "LevelFailed (TooFast), 71.30 s" departs from the pattern
  // before the first number, so it gives nullopt, as do "left, 20.00 s" and an empty line.
  if (std::sscanf(text.c_str(), "LevelComplete, %d stars, stop %d km/h, %lf s", &r.stars,
                  &r.stopKmh, &r.seconds) != 3)
    return std::nullopt;
  return r;
}

sb::JournalHooks journalHooks() {
  sb::JournalHooks h;
  h.scene = kScene;
  h.header = header;
  // Every stored number that header(), digest() and outcome() read is in this list, and the two
  // strings they read are in the next; a key newly read there belongs here too.
  h.storedInts = {stored::kSound,
                  stored::kMusic,
                  stored::kCityMode,
                  stored::kForestMode,
                  stored::kCityLevel,
                  stored::kForestLevel,
                  stored::kTrain,
                  stored::kHintsSeen,
                  stored::kUnlockedCityLevel,
                  stored::kUnlockedForestLevel,
                  stored::kTotalEarning,
                  stored::kLastStopKmh,
                  stored::kLastOverLimitTenths,
                  stored::kLastCrossings,
                  stored::kLastCrossingsWaited,
                  stored::kLastStars};
  h.storedStrings = {stored::kGameOver, stored::kFailCause};
  h.applyHeader = applyHeader;
  h.digest = digest;
  h.leadName = "train";
  h.outcome = outcome;
  h.runEnded = runEnded;
  return h;
}

}  // namespace game
