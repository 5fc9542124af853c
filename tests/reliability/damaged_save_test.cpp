// The binary meets a damaged or unwritable save: it starts anyway, says in one line what happened,
// keeps a damaged file aside as save.db.broken-<time> and never writes over it; with a save
// directory it cannot write it plays without saving. (The store's own tests cover openSaveStore;
// these run the game as a player would.)

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "child_process.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

class DamagedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("sb-damaged-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs a scenario on `saveDir`; returns the exit status, with stderr in `err`.
  int scenario(const fs::path& saveDir, const std::string& text, std::string* err = nullptr) {
    const fs::path file = work_ / "run.scn";
    writeFileText(file.string(), text);
    const Finished f =
        runToEnd({SB_SWITCHBACK, "--scenario", file.string(), "--save-dir", saveDir.string()});
    if (err) *err = f.err;
    return f.exitCode;
  }
  // A headless start of 30 frames; returns what it printed on stderr that concerns the save.
  Finished start(const fs::path& saveDir, const fs::path& log) {
    return runToEnd({SB_SWITCHBACK, "--headless", "--frames", "30", "--save-dir", saveDir.string(),
                     "--log", log.string()});
  }
  static std::vector<std::string> saveLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& l : linesOf(text))
      if (l.rfind("save:", 0) == 0) lines.push_back(l);
    return lines;
  }
  static std::vector<fs::path> brokenCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("save.db.broken-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The bytes of a file, or of every file inside a directory (names included).
  static std::string contentOf(const fs::path& p) {
    if (!fs::is_directory(p)) return readFileText(p.string());
    std::string all = "dir:";
    for (const auto& e : fs::directory_iterator(p))
      all += e.path().filename().string() + "=" + readFileText(e.path().string()) + ";";
    return all;
  }

  fs::path work_;
};

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

struct Damage {
  const char* name;
  std::function<void(const fs::path& file)> apply;
};

const Damage kDamages[] = {
    {"truncated within the first page", [](const fs::path& f) { fs::resize_file(f, 3000); }},
    {"truncated after the first page", [](const fs::path& f) { fs::resize_file(f, 4096); }},
    {"zero-filled", [](const fs::path& f) { writeFileText(f.string(), std::string(8192, '\0')); }},
    {"random bytes", [](const fs::path& f) { writeFileText(f.string(), randomBytes(8192, 7)); }},
    {"random bytes after a valid header",
     [](const fs::path& f) {
       std::string head = readFileText(f.string()).substr(0, 100);
       writeFileText(f.string(), head + randomBytes(8092, 11));
     }},
    {"a directory in its place",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_directory(f);
       writeFileText((f / "note.txt").string(), "not a save");
     }},
};

TEST_F(DamagedSave, TheGameStartsFreshAndKeepsTheDamagedFileAside) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const fs::path dir = work_ / "save";
    fs::remove_all(dir);
    fs::remove(work_ / "first.log");  // the log is appended to
    fs::remove(work_ / "second.log");
    ASSERT_EQ(scenario(dir, "set int TotalEarning 300\nlaunch\nframes 1\n"), 0);
    const fs::path file = dir / "save.db";
    ASSERT_TRUE(fs::is_regular_file(file));
    damage.apply(file);
    const std::string damaged = contentOf(file);

    const Finished first = start(dir, work_ / "first.log");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const auto said = saveLines(first.err);
    ASSERT_EQ(said.size(), 1u) << first.err;
    EXPECT_NE(said[0].find(file.string()), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("kept as save.db.broken-"), std::string::npos) << said[0];
    EXPECT_EQ(saveLines(readFileText((work_ / "first.log").string())), said);

    auto copies = brokenCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(said[0].find(copies[0].filename().string()), std::string::npos) << said[0];

    // The fresh save works and lasts; the copy is never written to.
    std::string err;
    EXPECT_EQ(
        scenario(dir, "launch\nexpect int TotalEarning 0\nset int TotalEarning 77\nframes 1\n",
                 &err),
        0)
        << err;
    EXPECT_EQ(scenario(dir, "launch\nexpect int TotalEarning 77\n", &err), 0) << err;
    EXPECT_EQ(contentOf(copies[0]), damaged);

    // Damaged again later the same second: a second copy beside the first, which stays as it was.
    damage.apply(file);
    const std::string damagedAgain = contentOf(file);
    const Finished second = start(dir, work_ / "second.log");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(saveLines(second.err).size(), 1u) << second.err;
    copies = brokenCopies(dir);
    ASSERT_EQ(copies.size(), 2u);
    const std::string a = contentOf(copies[0]), b = contentOf(copies[1]);
    EXPECT_TRUE((a == damaged && b == damagedAgain) || (b == damaged && a == damagedAgain));
  }
}

TEST_F(DamagedSave, AnEmptyFileIsAFreshInstallNotADamagedSave) {
  const fs::path dir = work_ / "save";
  fs::create_directories(dir);
  writeFileText((dir / "save.db").string(), "");
  const Finished f = start(dir, work_ / "run.log");
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_TRUE(saveLines(f.err).empty()) << f.err;
  EXPECT_TRUE(brokenCopies(dir).empty());
  std::string err;
  EXPECT_EQ(scenario(dir, "set int TotalEarning 5\nlaunch\nframes 1\n", &err), 0) << err;
  EXPECT_EQ(scenario(dir, "launch\nexpect int TotalEarning 5\n", &err), 0) << err;
}

// As root every directory is writable, so the save directory is made unusable by a file that
// stands where it (or one of its parents) should be.
TEST_F(DamagedSave, AnUnwritableSaveDirectoryIsReportedAndTheGamePlaysWithoutSaving) {
  const fs::path blocker = work_ / "blocker";
  writeFileText(blocker.string(), "a file, not a directory");
  for (const fs::path& dir : {blocker, blocker / "switchback"}) {
    SCOPED_TRACE(dir.string());
    const Finished f = start(dir, work_ / "run.log");
    EXPECT_EQ(f.exitCode, 0) << f.err;
    const auto said = saveLines(f.err);
    ASSERT_EQ(said.size(), 1u) << f.err;
    EXPECT_NE(said[0].find("playing without saving"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find((dir / "save.db").string()), std::string::npos) << said[0];

    // The game plays: a write is read back within the run, and is gone in the next one.
    std::string err;
    EXPECT_EQ(scenario(dir,
                       "launch\nset int TotalEarning 40\nframes 2\nexpect int TotalEarning 40\n"
                       "press MainMenu.PlayButton\nuntil scene Selection within 5\n",
                       &err),
              0)
        << err;
    EXPECT_EQ(scenario(dir, "launch\nexpect int TotalEarning 0\n", &err), 0) << err;
    EXPECT_EQ(readFileText(blocker.string()), "a file, not a directory");
  }
}

}  // namespace
}  // namespace sb::test
