// The game binary meets a disk that fails: full during play, full or read-only from the start.
// Nothing the game wrote is lost while the game runs, one line says what happened, and what
// could not be written reaches the disk as soon as it takes writes again. The disk fails on
// request (faulty_disk.h), so these run the same as root.

#include <gtest/gtest.h>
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
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs a scenario in the game binary with a faulty disk; stderr in `err`, the log in `log`.
  int scenario(const std::string& text, const ChildSetup& setup = {}) {
    const fs::path file = work_ / "run.scn";
    writeFileText(file.string(), text);
    fs::remove(work_ / "run.log");
    const Finished f = runToEnd({SB_CRASH_GAME, "--scenario", file.string(), "--save-dir",
                                 save().string(), "--log", (work_ / "run.log").string()},
                                300, setup);
    err_ = f.err;
    log_ = readFileText((work_ / "run.log").string());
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

}  // namespace
}  // namespace sb::test
