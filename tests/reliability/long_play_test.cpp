// Long play: the autopilot drives level after level in one headless run (both modes, every
// level, round and round) through the real gameplay and result scenes. Under the sanitizer build
// any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report fails it; memory must
// stay flat (the peak after many levels against the peak after ten). `make test` plays 20 levels;
// `make soak` plays 500 (SB_SOAK_LEVELS).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "child_process.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

// Level n of the run: city 1..10, then forest 1..10, again and again.
std::string levelsScenario(int levels) {
  std::ostringstream s;
  s << "launch\n";
  for (int n = 0; n < levels; ++n) {
    const bool city = (n / 10) % 2 == 0;
    const int level = n % 10 + 1;
    s << "set int CityMode " << (city ? 1 : 0) << "\nset int ForestMode " << (city ? 0 : 1)
      << "\nset int " << (city ? "CityLevel " : "ForestLevel ") << level << "\nset int Train "
      << n % 4 << "\nset int Train" << n % 4 + 1
      << " 1\nload GamePlay\nframes 2\nautopilot\nuntil scene GameOver within 30\n"
      << "expect string GameOver \"LevelComplete\"\nframes 30\n";
  }
  return s.str();
}

std::vector<std::string> sanitizerReports(const std::string& err) {
  std::vector<std::string> out;
  for (const std::string& line : linesOf(err))
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos ||
        line.find("runtime error:") != std::string::npos)
      out.push_back(line);
  return out;
}

TEST(LongPlay, TheAutopilotPlaysLevelAfterLevelWithoutAReportAndWithFlatMemory) {
  // Under the sanitizers a level is many times slower: make test plays a few there, the plain
  // build plays twenty, and make soak five hundred.
#ifdef SB_SANITIZED_BUILD
  const int first = 2, byDefault = 4;
  // AddressSanitizer keeps freed memory aside (256 MB by default) to catch late uses, so a run's
  // peak grows with what it has freed until that store is full: after two levels and after four
  // it measured the store filling, not the game. A small store still catches uses soon after
  // a free, and leaves the peaks to the game.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options =
      std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=16";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
  const int first = 10, byDefault = 20;
#endif
  const char* env = std::getenv("SB_SOAK_LEVELS");
  const int levels = env && *env ? std::atoi(env) : byDefault;
  const fs::path work = fs::temp_directory_path() / ("sb-long-" + std::to_string(getpid()));
  fs::create_directories(work);
  long peak[2] = {0, 0};
  const int counts[2] = {env && *env ? 10 : first, levels};
  for (int i = 0; i < 2; ++i) {
    const fs::path scenario = work / ("levels-" + std::to_string(counts[i]) + ".scn");
    writeFileText(scenario.string(), levelsScenario(counts[i]));
    // A hang guard only: a level takes well under a second, a few under the sanitizers.
    const Finished run =
        runToEnd({SB_SWITCHBACK, "--scenario", scenario.string()}, 60.0 + 30.0 * counts[i]);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 4000);
    const auto reports = sanitizerReports(run.err);
    EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first: " << reports[0];
    peak[i] = run.peakRssKb;
  }
  std::printf("long play: peak memory %.1f MB after %d levels, %.1f MB after %d levels\n",
              peak[0] / 1024.0, counts[0], peak[1] / 1024.0, counts[1]);
  // Flat: what many more levels add stays within a quarter of the ten-level peak.
  EXPECT_LE(peak[1], peak[0] + peak[0] / 4);
  fs::remove_all(work);
}

}  // namespace
}  // namespace sb::test
