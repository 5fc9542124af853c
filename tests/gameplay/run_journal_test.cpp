// Journals of level runs as the game keeps them: a driven run plays back to its outcome exactly;
// a run whose input was changed names the first second that differs; a journal cut short, damaged
// or made up is refused with the byte where it goes wrong; and the save folder keeps the last and
// the best run of each level.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "autopilot.h"
#include "gameplay/run_journal.h"
#include "game.h"
#include "headless_game.h"
#include "platform/app/app.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_player.h"
#include "platform/replay/journal_recorder.h"

namespace game {
namespace {

// City level `level` driven by the autopilot (with `mistake`) until the result scene replaces it;
// returns the run's journal.
std::vector<uint8_t> driveAndRecord(HeadlessGame& g, int level,
                                    Autopilot::Mistake mistake = Autopilot::Mistake::None) {
  sb::Store& store = g.world().store();
  store.setInt("CityMode", 1);
  store.setInt("CityLevel", level);
  store.setInt("Train", 1);
  g.load("GamePlay");
  Autopilot pilot(g.app(), mistake);
  std::string why;
  EXPECT_TRUE(pilot.begin(why)) << why;
  // At most 36,000 steps, so a run that never ends fails the scene check below instead of hanging
  // the test.
  for (int i = 0; i < 60 * 600 && g.world().activeSceneName() == "GamePlay"; ++i) {
    // A finished pilot gives no more input, but the game still has to be stepped until the result
    // scene loads.
    if (!pilot.finished()) pilot.control();
    g.step();
  }
  // Completed and failed runs both end in this scene, so the check holds for a pilot with a
  // mistake too; the journal's outcome tells them apart.
  EXPECT_EQ(g.world().activeSceneName(), "GameOver");
  return g.app().recorder()->lastJournal();
}

struct Played {
  sb::JournalPlayer::Result result;
  std::string message;
};

// Plays the bytes in a new game of its own. A journal that cannot be read or begun also comes back
// as Differs, so callers have to look at the message to tell a refusal from a replay that went
// another way.
Played replay(const std::vector<uint8_t>& bytes) {
  HeadlessGame g("replay-player");
  std::string error;
  auto journal = sb::readJournal(bytes, sb::journalBuildId(), error);
  if (!journal) return {sb::JournalPlayer::Result::Differs, error};
  // The journal is moved into the player, so it must not be used here afterwards.
  sb::JournalPlayer player(g.world(), g.app().driver(), g.app().hooks().journal,
                           std::move(*journal));
  if (!player.begin(error)) return {sb::JournalPlayer::Result::Differs, error};
  player.playToEnd();
  return {player.result(), player.message()};
}

// The check sum of a journal whose bytes were changed on purpose, made right again: a forged
// journal that only the replay itself can catch.
void reseal(std::vector<uint8_t>& b) {
  // 64-bit FNV-1a over everything but the last eight bytes, which hold the sum itself, lowest byte
  // first. The buffer must have at least those eight bytes.
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i + 8 < b.size(); ++i) h = (h ^ b[i]) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) b[b.size() - 8 + i] = static_cast<uint8_t>(h >> (8 * i));
}

// The drive is long, so one recording is made before the first test and shared by the whole suite.
// Tests that change bytes must work on a copy, or the tests after them would read a damaged
// journal.
class Journals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HeadlessGame g("replay-recorder");
    gentle_ = new std::vector<uint8_t>(driveAndRecord(g, 1));
  }
  static void TearDownTestSuite() { delete gentle_; }
  static std::vector<uint8_t>* gentle_;
};
std::vector<uint8_t>* Journals::gentle_ = nullptr;

TEST_F(Journals, ARunPlaysBackToItsRecordedOutcome) {
  std::string error;
  auto j = sb::readJournal(*gentle_, sb::journalBuildId(), error);
  ASSERT_TRUE(j) << error;
  EXPECT_EQ(j->header.field("run"), "city-1");
  EXPECT_EQ(j->header.scene, "GamePlay");
  // rfind with position 0 gives 0 only when the text starts with the prefix, and it does not
  // search further on.
  EXPECT_EQ(j->outcome.rfind("LevelComplete, ", 0), 0u) << j->outcome;
  const Played p = replay(*gentle_);
  EXPECT_EQ(p.result, sb::JournalPlayer::Result::AsRecorded) << p.message;
  EXPECT_EQ(p.message, j->outcome);
}

TEST_F(Journals, AChangedRunNamesTheFirstSecondThatDiffers) {
  std::string error;
  auto j = sb::readJournal(*gentle_, sb::journalBuildId(), error);
  ASSERT_TRUE(j) << error;
  // The first slider drag lands on another value: the train runs slower from then on.
  std::vector<uint8_t> b = *gentle_;
  // Points into j->records, so j has to outlive it.
  const sb::JournalRecord* drag = nullptr;
  for (const auto& r : j->records)
    if (r.kind == sb::JournalRecord::Kind::ExactDrag) {
      drag = &r;
      break;
    }
  ASSERT_NE(drag, nullptr);
  // The offset is that of the record's kind byte. The pointer id after it has a variable length,
  // with the high bit set on each byte but its last. For a record at 100 with a one-byte id, the
  // id is at 101, the position at 102 to 109 and the value at 110.
  size_t at = drag->offset + 1;
  while (b[at] & 0x80) ++at;  // the pointer id
  at += 1 + 8;                // past the id's last byte and the position
  const float slower = drag->value * 0.5f;
  // Copied bytewise because the value can lie at any alignment in the journal. It keeps its four
  // bytes, so no later record moves.
  std::memcpy(&b[at], &slower, 4);
  // Without a matching check sum the reader would refuse the journal, and the replay under test
  // would never start.
  reseal(b);
  const Played p = replay(b);
  EXPECT_EQ(p.result, sb::JournalPlayer::Result::Differs);
  EXPECT_NE(p.message.find(": the state differs (train at ("), std::string::npos) << p.message;
  EXPECT_EQ(p.message.rfind("second ", 0), 0u) << p.message;
}

TEST_F(Journals, ADamagedJournalIsRefusedWithTheByte) {
  const std::vector<uint8_t>& good = *gentle_;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"cut in the header", [](auto& b) { b.resize(9); }, "byte 9: the journal ends"},
      {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }, "(cut short)"},
      {"cut before its end record", [&](auto& b) { b.resize(b.size() - 40); }, "(cut short)"},
      {"a flipped bit", [](auto& b) { b[b.size() / 2] ^= 4; }, ""},
      {"another program's file", [](auto& b) { b[0] = 'X'; }, "byte 0: not a switchback journal"},
      {"bytes after its end", [](auto& b) { b.push_back(0); }, "bytes after the journal's end"},
      {"another format", [](auto& b) { b[4] = 9; },
       "a journal of format 9; this build reads format 1"},
      {"another build", [](auto& b) { b[7] ^= 0x20; }, "; this is " + sb::journalBuildId()},
      {"a frame of a whole second, sealed again",
       [&](auto& b) {
         // The offsets come from the undamaged journal. They fit b as well, since b is still an
         // exact copy at this point.
         std::string e;
         auto j = sb::readJournal(good, sb::journalBuildId(), e);
         for (const auto& r : j->records)
           if (r.kind == sb::JournalRecord::Kind::Frames && r.count == 1) {
             // The first record of a single frame is overwritten in place with an exact step of
             // one second, four times the longest step allowed.
             b[r.offset] = 0x03;  // an exact step
             const float second = 1.0f;
             std::memcpy(&b[r.offset + 1], &second, 4);
             break;
           }
         // With the sum made right again, the refusal has to come from the check of the time step
         // and not from the check sum.
         reseal(b);
       },
       "a frame's time step outside 0 to 0.25 s"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    std::string error;
    EXPECT_FALSE(sb::readJournal(b, sb::journalBuildId(), error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    // The refusals for another format or another build are recognised by their expected text and
    // need not start with a byte position; each of the others must.
    const bool versions =
        c.says.find("format") != std::string::npos || c.says.find("this is") != std::string::npos;
    if (!versions) {
      EXPECT_EQ(error.rfind("byte ", 0), 0u) << c.what << ": " << error;
    }
  }
}

TEST(RunFiles, TheSaveKeepsTheLastAndTheBestRunOfALevel) {
  HeadlessGame g("replay-files");
  driveAndRecord(g, 2);
  // The failed run comes second on purpose: it has to replace the last run but leave the completed
  // one in place as the best.
  driveAndRecord(g, 2, Autopilot::Mistake::RushTheStop);
  // Gives the reader's error in place of the outcome when a file cannot be read, so a failing
  // check prints the reason.
  auto outcomeOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    std::string error;
    auto j = sb::readJournal(b, sb::journalBuildId(), error);
    return j ? j->outcome : error;
  };
  const std::string dir = g.saveDir().string();
  EXPECT_EQ(outcomeOf(lastRunFile(dir, "city-2")).rfind("LevelFailed (TooFast)", 0), 0u)
      << outcomeOf(lastRunFile(dir, "city-2"));
  EXPECT_EQ(outcomeOf(bestRunFile(dir, "city-2")).rfind("LevelComplete, ", 0), 0u)
      << outcomeOf(bestRunFile(dir, "city-2"));
}

TEST(RunFiles, BestMeansMostStarsThenSoftestStopThenShortestTime) {
  // Each row is stars, stop speed in km/h and seconds, and differs in favour of a at the first
  // measure that counts. Three stars at 20 km/h beat two at 5 although the stop is harder and the
  // run longer.
  const struct {
    RunResult a, b;
    bool aBetter;
  } cases[] = {
      {{3, 20, 100.0}, {2, 5, 50.0}, true},
      {{2, 5, 100.0}, {2, 9, 50.0}, true},
      {{2, 5, 90.0}, {2, 5, 100.0}, true},
      {{2, 5, 100.0}, {2, 5, 100.0}, false},
  };
  // The comparison is strict: two equal runs, as in the last row, are not better than each other.
  for (const auto& c : cases) EXPECT_EQ(c.a.betterThan(c.b), c.aBetter);
  const auto r = completedRun("LevelComplete, 3 stars, stop 16 km/h, 136.22 s");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->stars, 3);
  EXPECT_EQ(r->stopKmh, 16);
  EXPECT_DOUBLE_EQ(r->seconds, 136.22);
  // The text of a failed run gives no result at all, so it has nothing to compare with a completed
  // one.
  EXPECT_FALSE(completedRun("LevelFailed (TooFast), 71.30 s"));
}

}  // namespace
}  // namespace game
