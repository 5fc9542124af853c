// A game that writes its settings every frame is killed (SIGKILL) at random moments and started
// again on the same save, over and over. Each start must open the store as it was left: only
// values some frame wrote, and every write of every frame whose commit had returned before the
// kill (the game binary's witness line says which), all of one frame's writes or none.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "child_process.h"
#include "crash_protocol.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRunStride = 100000;  // run r writes Counter values r * kRunStride + 1 ...
constexpr int kFramesPerRun = 4000;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The scenario of run r: launch, then one frame per Counter value, each writing three keys.
std::string scenarioFor(int run) {
  std::ostringstream s;
  s << "launch\n";
  for (int k = 1; k <= kFramesPerRun; ++k) {
    const int g = run * kRunStride + k;
    s << "set int " << crash::kCounterKey << " " << g << "\n"
      << "set string " << crash::kTextKey << " " << quoted(crash::textFor(g)) << "\n"
      << "set int " << crash::slotKey(g % crash::kSlots) << " " << g << "\n"
      << "frames 1\n";
  }
  return s.str();
}

// What one start of the game printed: the store as it opened, and the frames it saw end.
struct RunOutput {
  bool opened = false;
  std::map<std::string, std::string> store;
  int lastEnded = 0;  // 0: no frame of this run ended
};

RunOutput parse(const std::string& out) {
  RunOutput r;
  for (const std::string& line : linesOf(out)) {
    if (line == "opened") {
      r.opened = true;
    } else if (line.rfind("store ", 0) == 0) {
      const size_t space = line.find(' ', 6);
      r.store[line.substr(6, space - 6)] = space == std::string::npos ? "" : line.substr(space + 1);
    } else if (line.rfind("ended ", 0) == 0) {
      r.lastEnded = std::atoi(line.c_str() + 6);
    }
  }
  return r;
}

struct Tally {
  int kills = 0;
  int brokenStores = 0;
  int lostWrites = 0;       // writes of an ended frame missing after the restart
  int unwrittenValues = 0;  // values no frame wrote, or a frame's writes only in part
  int reports = 0;
  std::vector<std::string> faults;  // the first few, for the failure message
  void fault(int& counter, const std::string& what) {
    ++counter;
    if (faults.size() < 10) faults.push_back(what);
  }
};

class CrashHistory {
 public:
  // A run ended (killed or not) having shown `lastEnded` (0: none) out of run number `run`.
  void ran(int run, int lastEnded) {
    if (lastEnded > 0) {
      ended_ = std::max(ended_, lastEnded);
      mayHold_.insert(lastEnded);
      mayHold_.insert(lastEnded + 1);  // its next frame may have committed without its line
    } else {
      mayHold_.insert(run * kRunStride + 1);
    }
    std::erase_if(mayHold_, [this](int v) { return v < ended_; });
  }

  // Checks a store as a start of the game found it.
  void check(const RunOutput& out, Tally& tally) const {
    ++tally.reports;
    const int counter = std::atoi(out.store.at(crash::kCounterKey).c_str());
    if (counter < ended_) {
      tally.fault(tally.lostWrites, "counter " + std::to_string(counter) + " after frame " +
                                        std::to_string(ended_) + " had ended");
      return;
    }
    if (!mayHold_.contains(counter)) {
      tally.fault(tally.unwrittenValues, "counter " + std::to_string(counter) + " never written");
      return;
    }
    const std::string text = counter == 0 ? "" : crash::textFor(counter);
    if (out.store.at(crash::kTextKey) != text) {
      tally.fault(tally.unwrittenValues, "text \"" + out.store.at(crash::kTextKey) +
                                             "\" beside counter " + std::to_string(counter));
    }
    const int runStart = counter - counter % kRunStride + 1;
    for (int s = 0; s < crash::kSlots; ++s) {
      const int slot = std::atoi(out.store.at(crash::slotKey(s)).c_str());
      int expected = counter - ((counter - s) % crash::kSlots + crash::kSlots) % crash::kSlots;
      if (counter == 0 || expected < runStart) {
        // Not written by the counter's run: only an earlier run's value may be there.
        if (slot >= runStart && counter != 0)
          tally.fault(tally.unwrittenValues, crash::slotKey(s) + " = " + std::to_string(slot) +
                                                 " ahead of counter " + std::to_string(counter));
        continue;
      }
      if (slot != expected) {
        tally.fault(slot < expected ? tally.lostWrites : tally.unwrittenValues,
                    crash::slotKey(s) + " = " + std::to_string(slot) + ", frame " +
                        std::to_string(expected) + " wrote it (counter " + std::to_string(counter) +
                        ")");
      }
    }
  }

 private:
  int ended_ = 0;
  std::set<int> mayHold_{0};
};

TEST(CrashDurability, KilledAtRandomMomentsTheSaveKeepsEveryEndedFrame) {
#ifdef SB_SANITIZED_BUILD
  const int defaultKills =
      30;  // the plain build does the full 200; this one looks for memory faults
#else
  const int defaultKills = 200;
#endif
  const int wantedKills = envInt("SB_CRASH_KILLS", defaultKills);
  const int maxDelayMs = envInt("SB_CRASH_MAX_DELAY_MS", 400);
  const fs::path work = fs::temp_directory_path() / ("sb-crash-" + std::to_string(getpid()));
  fs::remove_all(work);
  const fs::path save = work / "save";
  fs::create_directories(save);
  std::mt19937 random(envInt("SB_CRASH_SEED", static_cast<int>(std::random_device{}())));
  std::uniform_int_distribution<int> delay(0, maxDelayMs);

  auto args = [&](const fs::path& scenario, const fs::path& log) {
    return std::vector<std::string>{SB_CRASH_GAME, "--scenario", scenario.string(), "--save-dir",
                                    save.string(), "--log",      log.string()};
  };
  auto brokenFiles = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(save))
      if (e.path().filename().string().rfind("save.db.broken", 0) == 0) ++n;
    return n;
  };
  auto saveLines = [](const fs::path& log) {
    std::vector<std::string> lines;
    for (const std::string& l : linesOf(readFileText(log.string())))
      if (l.rfind("save:", 0) == 0) lines.push_back(l);
    return lines;
  };

  Tally tally;
  CrashHistory history;
  int finishedOnTheirOwn = 0;
  int killsWhileDriving = 0;  // runs that had ended at least one frame
  long framesEnded = 0;
  for (int run = 1; tally.kills < wantedKills && run <= wantedKills * 2; ++run) {
    const fs::path scenario = work / "run.scn";
    const fs::path log = work / "run.log";
    writeFileText(scenario.string(), scenarioFor(run));
    fs::remove(log);
    Child game(args(scenario, log));
    // Every other run is killed at a random moment after the store has opened, however slow a
    // loaded machine makes the start (a hang guard of 60 s); the others at a random moment after
    // the start, which may fall in the opening itself.
    if (run % 2 == 0) {
      for (int waited = 0; !parse(game.out()).opened && waited < 600; ++waited) game.readFor(0.1);
    }
    game.readFor(delay(random) / 1000.0);
    const bool killed = game.kill();
    const RunOutput out = parse(game.out());
    if (out.opened) history.check(out, tally);
    history.ran(run, out.lastEnded);
    if (out.lastEnded > 0) {
      ++killsWhileDriving;
      framesEnded += out.lastEnded % kRunStride;
    }
    if (killed) {
      ++tally.kills;
    } else {
      ++finishedOnTheirOwn;
      if (game.exitCode() != 0)
        tally.fault(tally.brokenStores, "run " + std::to_string(run) + " exited with status " +
                                            std::to_string(game.exitCode()));
    }
    for (const std::string& line : saveLines(log))
      tally.fault(tally.brokenStores, "run " + std::to_string(run) + ": " + line);
  }
  // A last start, left to finish: it must find the save as the last kill left it.
  const fs::path last = work / "last.scn";
  writeFileText(last.string(), "frames 1\n");
  const Finished final = runToEnd(args(last, work / "last.log"));
  const RunOutput out = parse(final.out);
  EXPECT_EQ(final.exitCode, 0) << final.err;
  ASSERT_TRUE(out.opened);
  history.check(out, tally);
  for (const std::string& line : saveLines(work / "last.log"))
    tally.fault(tally.brokenStores, "last run: " + line);
  if (brokenFiles() > 0) tally.fault(tally.brokenStores, "a save was set aside as broken");

  std::printf(
      "crash durability: %d kills (%d during frames, %ld frames ended in all; %d runs "
      "ended on their own), %d stores checked, %d broken stores, %d lost writes, %d "
      "values never written\n",
      tally.kills, killsWhileDriving, framesEnded, finishedOnTheirOwn, tally.reports,
      tally.brokenStores, tally.lostWrites, tally.unwrittenValues);
  std::string faults;
  for (const std::string& f : tally.faults) faults += "\n  " + f;
  EXPECT_EQ(tally.kills, wantedKills);
  EXPECT_EQ(tally.brokenStores, 0) << faults;
  EXPECT_EQ(tally.lostWrites, 0) << faults;
  EXPECT_EQ(tally.unwrittenValues, 0) << faults;
  // Most kills must land while frames run, or the test proves little.
  EXPECT_GT(tally.reports, wantedKills / 2);
  fs::remove_all(work);
}

}  // namespace
}  // namespace sb::test
