// The game binary meets a disk that fails: full during play, full or read-only from the start.
// Nothing the game wrote is lost while the game runs, one line says what happened, and what
// could not be written reaches the disk as soon as it takes writes again. The disk fails on
// request (faulty_disk.h), so these run the same as root.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "child_process.h"
#include "crash_protocol.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("sb-faults-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "logs");
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs a scenario in the game binary with a faulty disk; stderr in `err`, the log in `log`.
  int scenario(const std::string& text, const ChildSetup& setup = {}) {
    const fs::path file = work_ / "run.scn";
    writeFileText(file.string(), text);
    const fs::path logFile = work_ / "logs" / "run.log";
    fs::remove(logFile);
    const Finished f = runToEnd({SB_CRASH_GAME, "--scenario", file.string(), "--save-dir",
                                 save().string(), "--log", logFile.string()},
                                300, setup);
    err_ = f.err;
    writeFileText((work_ / "out.txt").string(), f.out);
    log_ = readFileText(logFile.string());
    return f.exitCode;
  }
  fs::path save() const { return work_ / "save"; }
  std::vector<std::string> saveLines() const {
    std::vector<std::string> lines;
    for (const std::string& l : linesOf(log_))
      if (l.rfind("save:", 0) == 0) lines.push_back(l);
    return lines;
  }

  fs::path work_;
  std::string err_;
  std::string log_;
};

std::string longText(int frame) {
  return std::string(3000, static_cast<char>('a' + frame % 26)) + std::to_string(frame);
}

// The counter the game binary reported when the store opened, and the last frame it saw end.
struct Witness {
  int opened = -1;
  int lastEnded = 0;
};

Witness witnessOf(const std::string& out) {
  Witness w;
  for (const std::string& line : linesOf(out)) {
    const std::string counter = std::string("store ") + crash::kCounterKey + " ";
    if (line.rfind(counter, 0) == 0) w.opened = std::atoi(line.c_str() + counter.size());
    if (line.rfind("ended ", 0) == 0) w.lastEnded = std::atoi(line.c_str() + 6);
  }
  return w;
}

// The disk fills during play: a long string written every frame, then a whole level driven by
// the autopilot and settled on the result screen, all while nothing can be written. The game
// plays on; one line says the settings are not being saved, one that they are again.
TEST_F(SaveFaults, AFullDiskDuringPlayLosesNothingOnceItTakesWritesAgain) {
  constexpr int kFullFrames = 120;
  std::ostringstream s;
  s << "launch\nset string " << crash::kDiskKey << " \"full\"\nframes 1\n";
  for (int frame = 1; frame <= kFullFrames; ++frame)
    s << "set string Long \"" << longText(frame) << "\"\nset int Frame " << frame << "\nframes 1\n";
  s << "set int CityMode 1\nset int CityLevel 1\nset int UnlockedCityLevel 1\nload GamePlay\n"
       "frames 1\nautopilot\nexpect string GameOver \"LevelComplete\"\n"
       "until scene GameOver within 5\nframes 2\nexpect int TotalEarning 100\n"
       "expect int UnlockedCityLevel 2\n";
  s << "set string " << crash::kDiskKey << " \"fine\"\nframes 2\n";
  ASSERT_EQ(scenario(s.str()), 0) << err_;
  const auto said = saveLines();
  ASSERT_EQ(said.size(), 2u) << log_;
  EXPECT_NE(said[0].find("settings not saved (database or disk is full)"), std::string::npos)
      << said[0];
  EXPECT_NE(said[1].find("settings saved again"), std::string::npos) << said[1];

  std::ostringstream check;
  check << "expect int Frame " << kFullFrames << "\nexpect string Long \"" << longText(kFullFrames)
        << "\"\nexpect int TotalEarning 100\n"
        << "expect int UnlockedCityLevel 2\nexpect string GameOver \"LevelComplete\"\n";
  ASSERT_EQ(scenario(check.str()), 0) << err_;
  EXPECT_TRUE(saveLines().empty()) << log_;
}

struct Unwritable {
  const char* name;
  // Makes the save unwritable (from the next start on); returns how that start is run.
  ChildSetup (*apply)(const fs::path& save);
  void (*undo)(const fs::path& save);
  // A read-only folder stops new files only: a log left beside the save by a kill can still be
  // written, and the game saves through it as usual.
  bool writableThroughALeftLog = false;
};

// Permission bits do not stop root: as root the game runs as another user for these.
int playerUser() {
  return geteuid() == 0 ? 65534 : -1;
}

ChildSetup asPlayer() {
  ChildSetup setup;
  setup.user = playerUser();
  return setup;
}

// A save that can be read but not written is played with, in memory, and left as it is: one
// line says so, the progress is there, and once the save can be written again it is as it was.
TEST_F(SaveFaults, AnUnwritableSaveIsPlayedWithoutSavingAndLeftAsItIs) {
  using fs::perms;
  const Unwritable cases[] = {
      {"a read-only save.db",
       [](const fs::path& save) {
         fs::permissions(save / "save.db", perms::owner_read | perms::group_read);
         return asPlayer();
       },
       [](const fs::path& save) { fs::permissions(save / "save.db", perms::owner_all); }},
      {"a read-only save folder",
       [](const fs::path& save) {
         fs::permissions(
             save, perms::owner_read | perms::owner_exec | perms::others_exec | perms::others_read);
         return asPlayer();
       },
       [](const fs::path& save) { fs::permissions(save, perms::owner_all); }, true},
      {"a full disk",
       [](const fs::path&) {
         ChildSetup setup = asPlayer();
         setup.environment.push_back("SB_TEST_DISK=full");
         return setup;
       },
       [](const fs::path&) {}},
      {"a read-only disk",
       [](const fs::path&) {
         ChildSetup setup = asPlayer();
         setup.environment.push_back("SB_TEST_DISK=read-only");
         return setup;
       },
       [](const fs::path&) {}},
  };
  // Logs go where the player may always write.
  if (playerUser() >= 0) fs::permissions(work_, fs::perms::all);
  for (const Unwritable& c : cases) {
    for (const bool killed : {false, true}) {
      if (killed && c.writableThroughALeftLog) continue;
      SCOPED_TRACE(std::string(c.name) + (killed ? ", a log left by a kill" : ""));
      fs::remove_all(save());
      fs::create_directories(save());
      if (playerUser() >= 0) {
        ::chown(save().c_str(), static_cast<uid_t>(playerUser()), static_cast<gid_t>(-1));
        ::chown((work_ / "logs").c_str(), static_cast<uid_t>(playerUser()), static_cast<gid_t>(-1));
      }
      ASSERT_EQ(scenario("set int TotalEarning 300\nlaunch\nframes 1\n", asPlayer()), 0) << err_;
      if (killed) {
        // The progress of the last run lives only in its write-ahead log.
        writeFileText((work_ / "run.scn").string(),
                      "set int TotalEarning 400\nset string GameOver \"LevelComplete\"\n"
                      "set int " +
                          std::string(crash::kCounterKey) + " 1\nframes 1\nframes 1000000\n");
        Child game({SB_CRASH_GAME, "--scenario", (work_ / "run.scn").string(), "--save-dir",
                    save().string()},
                   asPlayer());
        for (int waited = 0; witnessOf(game.out()).lastEnded < 1 && waited < 600; ++waited)
          game.readFor(0.1);
        ASSERT_TRUE(game.kill());
        ASSERT_TRUE(fs::exists(save() / "save.db-wal"));
      }
      const std::string before = readFileText((save() / "save.db").string());
      const std::string expected = killed ? "400" : "300";
      const ChildSetup setup = c.apply(save());
      ASSERT_EQ(scenario("launch\nexpect int TotalEarning " + expected +
                             "\nset int TotalEarning 5\nframes 2\nexpect int TotalEarning 5\n",
                         setup),
                0)
          << err_;
      const auto said = saveLines();
      ASSERT_EQ(said.size(), 1u) << log_;
      EXPECT_NE(said[0].find("playing with the saved progress, without saving"), std::string::npos)
          << said[0];
      EXPECT_EQ(readFileText((save() / "save.db").string()), before);
      c.undo(save());
      ASSERT_EQ(scenario("launch\nexpect int TotalEarning " + expected + "\n", asPlayer()), 0)
          << err_;
      EXPECT_TRUE(saveLines().empty()) << log_;
      for (const auto& e : fs::directory_iterator(save()))
        EXPECT_EQ(e.path().filename().string().find("broken"), std::string::npos) << e.path();
    }
  }
}

struct LogDamage {
  const char* name;
  size_t (*offset)(size_t frames);  // the byte to flip, given the log's whole frames
  bool keptAside;
};

constexpr size_t kPage = 4096, kFrame = 24 + kPage;
// The game empties its log every few saves; this many leave the longest log it keeps.
constexpr int kSaves = 302;

// A game writing its settings every frame is killed with a long write-ahead log left behind; a
// bit of that log is flipped before the next start. SQLite replays a log only up to a broken
// frame and drops the rest without a word: the start must keep a copy of such a log and say so.
TEST_F(SaveFaults, AWriteAheadLogBrokenAfterAKillIsKeptAsideWithOneLine) {
  const LogDamage damages[] = {
      {"untouched", nullptr, false},
      {"a bit of a page in the middle",
       [](size_t frames) { return 32 + (frames / 2) * kFrame + 24 + 1000; }, true},
      {"a bit of a frame's salt in the middle",
       [](size_t frames) { return 32 + (frames / 2) * kFrame + 9; }, true},
      {"a bit of the log's header", [](size_t) { return size_t{17}; }, true},
  };
  for (const LogDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(save());
    std::ostringstream s;
    s << "launch\n";
    // Saves in kSaves frames, then plays on without writing until it is killed.
    for (int k = 1; k <= kSaves; ++k)
      s << "set int " << crash::kCounterKey << " " << k << "\nset string " << crash::kTextKey
        << " \"" << crash::textFor(k) << "\"\nframes 1\n";
    s << "wait 86400\n";
    writeFileText((work_ / "run.scn").string(), s.str());
    Child game(
        {SB_CRASH_GAME, "--scenario", (work_ / "run.scn").string(), "--save-dir", save().string()});
    // Killed once every save has ended (a hang guard of 60 s, not a timing).
    for (int waited = 0; witnessOf(game.out()).lastEnded < kSaves && waited < 600; ++waited)
      game.readFor(0.1);
    ASSERT_TRUE(game.kill());
    const int ended = witnessOf(game.out()).lastEnded;
    ASSERT_EQ(ended, kSaves);

    const fs::path wal = save() / "save.db-wal";
    std::string log = readFileText(wal.string());
    // The frames of the log's current run (the header's salts); any after them are left from
    // before the log last started again from its beginning.
    size_t frames = 0;
    while (32 + (frames + 1) * kFrame <= log.size() &&
           log.compare(32 + frames * kFrame + 8, 8, log, 16, 8) == 0)
      ++frames;
    ASSERT_GE(frames, 3u) << "the log should hold the last saves";
    if (damage.offset) log[damage.offset(frames)] ^= 0x10;
    writeFileText(wal.string(), log);

    ASSERT_EQ(scenario("frames 1\n"), 0) << err_;
    const Witness restarted = witnessOf(readFileText((work_ / "out.txt").string()));
    const auto said = saveLines();
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(save()))
      if (e.path().filename().string().rfind("save.db-wal.broken-", 0) == 0)
        copies.push_back(e.path());
    if (!damage.keptAside) {
      EXPECT_TRUE(said.empty()) << log_;
      EXPECT_TRUE(copies.empty());
      EXPECT_GE(restarted.opened, ended);
      continue;
    }
    ASSERT_EQ(said.size(), 1u) << log_;
    EXPECT_NE(said[0].find(wal.string()), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("later saves are lost"), std::string::npos) << said[0];
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(said[0].find(copies[0].filename().string()), std::string::npos) << said[0];
    EXPECT_EQ(readFileText(copies[0].string()), log) << "the copy is the log as it was found";
    EXPECT_LT(restarted.opened, ended);
  }
}

struct KillCase {
  const char* name;
  const char* untilKilled;  // scenario lines after the gentle stop, before the game is held
};

// A gentle stop stores the outcome and the result screen pays 2 s later; a game killed in
// between (a closed tab, a dead battery) has the reward paid at its next start, and a game
// killed after the result screen has it paid once only, however often it starts again.
TEST_F(SaveFaults, AGameKilledBetweenTheStopAndTheResultIsPaidOnceAtTheNextStart) {
  const KillCase cases[] = {
      {"between the stop and the result", "expect scene GamePlay\n"},
      {"after the result screen", "until scene GameOver within 3\nframes 2\n"},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(save());
    const std::string run =
        std::string("set int CityMode 1\nset int CityLevel 3\nset int UnlockedCityLevel 3\n") +
        "set int TotalEarning 50\nload GamePlay\nframes 1\nautopilot\n" +
        "expect string GameOver \"LevelComplete\"\n" + c.untilKilled + "set int " +
        crash::kHoldKey + " 1\nframes 1\n";
    writeFileText((work_ / "run.scn").string(), run);
    Child game(
        {SB_CRASH_GAME, "--scenario", (work_ / "run.scn").string(), "--save-dir", save().string()});
    for (int waited = 0; game.out().find("holding") == std::string::npos && waited < 600; ++waited)
      game.readFor(0.1);  // a hang guard of 60 s, not a timing
    ASSERT_NE(game.out().find("holding"), std::string::npos) << game.out();
    ASSERT_TRUE(game.kill());

    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      const fs::path file = work_ / "check.scn";
      writeFileText(file.string(),
                    "launch\nframes 2\nexpect int TotalEarning 150\n"
                    "expect int UnlockedCityLevel 4\nexpect scene MainMenu\n");
      const Finished f =
          runToEnd({SB_SWITCHBACK, "--scenario", file.string(), "--save-dir", save().string()});
      EXPECT_EQ(f.exitCode, 0) << f.out << f.err;
    }
  }
}

}  // namespace
}  // namespace sb::test
