// Where a journal's run starts, for the replay bar's clock: the wait before the lead first moves
// is not the run's time.

#include <gtest/gtest.h>

#include <vector>

#include "platform/replay/journal.h"

namespace {

using sb::StateDigest;

// A journal of one-second steps of 60 frames, with a digest after each: the lead at `z[i]` with
// `speed[i]` after second i + 1.
sb::Journal journalOf(const std::vector<float>& z, const std::vector<float>& speed) {
  std::vector<uint8_t> bytes;
  sb::JournalWriter w(bytes);
  sb::JournalHeader h;
  h.build = sb::journalBuildId();
  h.scene = "Drive";
  w.header(h);
  StateDigest d;
  for (size_t i = 0; i < z.size(); ++i) {
    w.frame(1.0f / 64.0f);
    w.runOfFrames(63);
    d = StateDigest();
    d.lead(0.0f, 0.5f, z[i], speed[i]);
    w.digest(static_cast<uint32_t>(i + 1), d);
  }
  w.frame(1.0f / 64.0f);
  w.runOfFrames(63);
  w.end(64 * (z.size() + 1), "done", d, true);
  std::string error;
  auto j = sb::readJournal(bytes, sb::journalBuildId(), error);
  EXPECT_TRUE(j) << error;
  return j ? *j : sb::Journal{};
}

TEST(RunStart, TheWaitBeforeTheLeadFirstMovesIsNotTheRunsTime) {
  struct Case {
    const char* what;
    std::vector<float> z, speed;
    double start;
  } cases[] = {
      {"moving from the first second", {2, 6, 12}, {3, 5, 7}, 0.0},
      {"three seconds at rest, then away", {0, 0, 0, 0.4f, 3}, {0, 0, 0, 1, 3}, 3.0},
      {"the lever pushed, not yet moved", {0, 0, 0}, {0, 0.5f, 2}, 1.0},
      {"never moves: the whole journal", {0, 0}, {0, 0}, 3.0},
      {"no digests", {}, {}, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(sb::runStartSeconds(journalOf(c.z, c.speed)), c.start) << c.what;
}

}  // namespace
