// Journals and ghosts under the save's own rules, through the real binary: a replay never writes
// the save; what is not a file at a run file's name (a folder, a pipe, a link) is kept aside with
// one line while play goes on; a user's --replay or --record that is not a file is said in one
// line without a wait; a replacement leaves the old file or the new one; a made-up journal costs
// little more than its size and names only the game's scenes; temporary save folders go.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "child_process.h"
#include "platform/core/regular_file.h"
#include "platform/replay/journal.h"
#include "platform/store/sqlite_store.h"
#include "test_support.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each case, removed at the end.
class Work {
 public:
  explicit Work(const std::string& name)
      : dir_(fs::temp_directory_path() /
             ("sb-journal-files-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "save");
  }
  ~Work() { fs::remove_all(dir_); }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  std::string save() const { return (dir_ / "save").string(); }
  std::string replays() const { return (dir_ / "save" / "replays").string(); }
  std::string log() const { return readFileText((dir_ / "run.log").string()); }

  // Runs the game on the case's save folder (and log) with `args` after them.
  Finished run(std::vector<std::string> args, double guard = 120) const {
    std::vector<std::string> argv = {SB_SWITCHBACK, "--save-dir", save(), "--log",
                                     (dir_ / "run.log").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, guard);
  }
  // Runs a scenario of `text` on the case's save folder.
  Finished scenario(const std::string& text, double guard = 120) const {
    writeFileText((dir_ / "run.scn").string(), text);
    return run({"--scenario", (dir_ / "run.scn").string()}, guard);
  }

 private:
  fs::path dir_;
};

// City level 1 driven by the autopilot to its end: a last, a best journal and a ghost.
const char* kDrivenRun =
    "set int CityMode 1\nset int CityLevel 1\nset int Train 0\nset int UnlockedCityLevel 1\n"
    "load GamePlay\nframes 1\nautopilot\nuntil scene GameOver within 5\n";

std::string journalOfCity1() {
  return std::string(SB_SOURCE_DIR) + "/tests/replays/autopilot-city-1.sbj";
}

// A journal of this build that starts `scene` with `ints` stored, then runs `frames` frames, each
// followed by `filler` one-byte records (the events of no frame delivered); sealed or not.
std::vector<uint8_t> madeUpJournal(const std::string& scene,
                                   const std::vector<std::pair<std::string, int32_t>>& ints,
                                   size_t filler = 0, bool sealed = true,
                                   const std::string& outcome = "left, 0.02 s") {
  JournalHeader h;
  h.build = journalBuildId();
  h.setField("run", "city-1");
  h.storedInts = ints;
  h.scene = scene;
  std::vector<uint8_t> out;
  JournalWriter w(out);
  w.header(h);
  w.frame(sbtest::kFrame);
  for (size_t i = 0; i < filler; ++i) w.deliverNow();
  w.end(1, outcome, StateDigest{}, false);
  if (!sealed) out.back() ^= 1;
  return out;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  writeFileText(path.string(), std::string(bytes.begin(), bytes.end()));
}

int32_t savedInt(const std::string& saveDir, const std::string& key) {
  SqliteStore save(fs::path(saveDir) / SqliteStore::kFileName);
  return save.getInt(key);
}

// --- A replay never writes the save ----------------------------------------------------------

TEST(ReplaySave, NoReplayChangesTheStoredKeys) {
  const struct {
    const char* what;
    std::function<std::string(const Work&)> journal;
  } cases[] = {
      {"the player's own journal", [](const Work&) { return journalOfCity1(); }},
      {"a made-up journal of riches",
       [](const Work& w) {
         writeBytes(w / "rich.sbj", madeUpJournal("GamePlay", {{"TotalEarning", 2000000000},
                                                               {"UnlockedCityLevel", 10},
                                                               {"Train3Bought", 1}}));
         return (w / "rich.sbj").string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Work w("overlay");
    const Finished set = w.scenario("set int TotalEarning 777\nset int UnlockedCityLevel 7\n");
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Finished replay = w.run({"--headless", "--replay", c.journal(w)});
    EXPECT_FALSE(replay.hung);
    EXPECT_EQ(savedInt(w.save(), "TotalEarning"), 777) << replay.err;
    EXPECT_EQ(savedInt(w.save(), "UnlockedCityLevel"), 7);
    EXPECT_EQ(savedInt(w.save(), "Train3Bought"), 0);
  }
}

// --- What is not a file at a run file's name ---------------------------------------------------

enum class Thing { Folder, Pipe, Link };

void make(Thing thing, const fs::path& at, const fs::path& outside) {
  fs::create_directories(at.parent_path());
  switch (thing) {
    case Thing::Folder:
      fs::create_directories(at);
      break;
    case Thing::Pipe:
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << std::strerror(errno);
      break;
    case Thing::Link:
      writeFileText(outside.string(), "someone else's file\n");
      fs::create_symlink(outside, at);
      break;
  }
}

TEST(RunFilesNotFiles, AreKeptAsideWithOneLineAndPlayGoesOn) {
  const struct {
    const char* what;
    Thing thing;
    const char* name;  // in replays/
    const char* line;  // in the log
  } cases[] = {
      {"a folder at the ghost", Thing::Folder, "best-city-1.ghost", "ghost: "},
      {"a pipe at the ghost", Thing::Pipe, "best-city-1.ghost", "ghost: "},
      {"a link at the ghost", Thing::Link, "best-city-1.ghost", "ghost: "},
      {"a folder at the best journal", Thing::Folder, "best-city-1.sbj", "journal: "},
      {"a pipe at the best journal", Thing::Pipe, "best-city-1.sbj", "journal: "},
      {"a link at the best journal", Thing::Link, "best-city-1.sbj", "journal: "},
      {"a folder at the last journal", Thing::Folder, "last-city-1.sbj", "journal: "},
      {"a pipe at the last journal", Thing::Pipe, "last-city-1.sbj", "journal: "},
      {"a link at the last journal", Thing::Link, "last-city-1.sbj", "journal: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Work w("not-files");
    const fs::path at = fs::path(w.replays()) / c.name;
    make(c.thing, at, w / "outside.txt");
    const Finished f = w.scenario(kDrivenRun, 60);
    EXPECT_FALSE(f.hung);
    EXPECT_EQ(f.signal, 0) << f.err;
    EXPECT_EQ(f.exitCode, 0) << f.err;
    const std::string kept = at.string() + ".aside-1";
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << w.log();
    const std::string log = w.log();
    EXPECT_NE(log.find(std::string(c.line) + at.string()), std::string::npos) << log;
    EXPECT_NE(log.find("kept aside as " + kept), std::string::npos) << log;
    if (c.thing == Thing::Link) {
      EXPECT_EQ(readFileText((w / "outside.txt").string()), "someone else's file\n");
    }
    // The run's journals are kept as files of their own.
    for (const char* file : {"last-city-1.sbj", "best-city-1.sbj", "best-city-1.ghost"})
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(w.replays()) / file))) << file;
  }
}

TEST(RunFilesNotFiles, ALinkedReplaysFolderIsKeptAsideAndNotWrittenThrough) {
  Work w("linked-folder");
  fs::create_directories(w / "elsewhere");
  fs::create_symlink(w / "elsewhere", w.replays());
  const Finished f = w.scenario(kDrivenRun, 60);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_TRUE(fs::is_empty(w / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(w.replays() + ".aside-1"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(w.replays() + "/last-city-1.sbj")));
  EXPECT_NE(w.log().find("journal: " + w.replays() + " was not a folder; kept aside as "),
            std::string::npos)
      << w.log();
}

// --- The files a player names ------------------------------------------------------------------

TEST(NamedJournalsNotFiles, AreSaidInOneLineWithoutAWait) {
  const struct {
    const char* what;
    const char* option;
    Thing thing;
    int exitCode;
    const char* says;
  } cases[] = {
      {"--replay a folder", "--replay", Thing::Folder, 1, "a folder, not a file"},
      {"--replay a pipe", "--replay", Thing::Pipe, 1, "a named pipe, not a file"},
      {"--replay a link", "--replay", Thing::Link, 1, "a symbolic link, not a file"},
      {"--record a folder", "--record", Thing::Folder, 0, "which is a folder, not a file"},
      {"--record a pipe", "--record", Thing::Pipe, 0, "which is a named pipe, not a file"},
      {"--record a link", "--record", Thing::Link, 0, "which is a symbolic link, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Work w("named");
    const fs::path at = w / "named.sbj";
    make(c.thing, at, w / "outside.txt");
    writeFileText((w / "run.scn").string(), kDrivenRun);
    const bool replay = std::string(c.option) == "--replay";
    std::vector<std::string> args = {"--headless", c.option, at.string()};
    if (!replay) args.insert(args.end(), {"--scenario", (w / "run.scn").string()});
    const Finished f = w.run(args, 60);
    EXPECT_FALSE(f.hung);
    EXPECT_EQ(f.signal, 0) << f.err;
    EXPECT_EQ(f.exitCode, c.exitCode) << f.err;
    EXPECT_NE((f.err + w.log()).find(c.says), std::string::npos) << f.err << w.log();
    if (c.thing == Thing::Link) {
      EXPECT_EQ(readFileText((w / "outside.txt").string()), "someone else's file\n");
    }
  }
}

// A run on a temporary save folder that opens a pipe as its journal: no wait, and a TERM ends it
// with its folder gone.
TEST(NamedJournalsNotFiles, APipeInATemporaryFolderRunWaitsForNothing) {
  Work w("pipe-temp");
  ASSERT_EQ(::mkfifo((w / "pipe.sbj").c_str(), 0644), 0);
  const Finished f =
      runToEnd({SB_SWITCHBACK, "--headless", "--replay", (w / "pipe.sbj").string()}, 30);
  EXPECT_FALSE(f.hung);
  EXPECT_EQ(f.exitCode, 1);
  EXPECT_NE(f.err.find("a named pipe, not a file"), std::string::npos) << f.err;
}

// --- Replacement: the old file or the new one --------------------------------------------------

TEST(Replacement, OnAFullDiskTheOldFileStaysWhole) {
  Work w("full-disk");
  const fs::path disk = w / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
  const std::string file = (disk / "best-city-1.sbj").string();
  const std::string old(20000, 'o');
  std::string why;
  ASSERT_TRUE(replaceOwnFile(file, old, why)) << why;
  // The rest of the disk filled, the new file no longer fits beside the old one.
  writeFileText((disk / "filler").string(), std::string(64 * 1024, 'f'));
  EXPECT_FALSE(replaceOwnFile(file, std::string(30000, 'n'), why));
  EXPECT_EQ(readFileText(file), old) << why;
  EXPECT_FALSE(fs::exists(file + ".partial"));
  fs::remove(disk / "filler");
  EXPECT_TRUE(replaceOwnFile(file, std::string(30000, 'n'), why)) << why;
  EXPECT_EQ(readFileText(file), std::string(30000, 'n'));
  ::umount2(disk.c_str(), MNT_DETACH);
}

// The same in play: a better run on a full disk leaves the older best whole, and its ghost is not
// made to describe the run whose journal was not kept.
TEST(Replacement, ABestRunThatCannotBeKeptLeavesTheOlderBestAndItsGhost) {
  Work w("full-disk-play");
  const fs::path disk = w / "save";
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
  ASSERT_EQ(w.scenario(kDrivenRun, 60).exitCode, 0);
  // An older best that the autopilot's run beats, and its ghost.
  const std::string best = w.replays() + "/best-city-1.sbj";
  const std::string ghost = w.replays() + "/best-city-1.ghost";
  writeBytes(best, madeUpJournal("GamePlay", {}, 0, true,
                                 "LevelComplete, 1 stars, stop 30 km/h, 500.00 s"));
  writeFileText(ghost, "the older run's ghost");
  const std::string oldBest = readFileText(best);
  for (size_t chunk = 64 * 1024, n = 0; chunk >= 512; chunk /= 2)
    for (;;) {
      const std::string name = (disk / ("filler-" + std::to_string(n++))).string();
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      const std::string bytes(chunk, 'f');
      const bool all =
          fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      if (fd >= 0) ::close(fd);
      if (!all) break;
    }
  const Finished f = w.scenario(kDrivenRun, 60);
  EXPECT_FALSE(f.hung);
  EXPECT_EQ(readFileText(best), oldBest);
  EXPECT_EQ(readFileText(ghost), "the older run's ghost");
  EXPECT_NE(w.log().find("journal: cannot write "), std::string::npos) << w.log();
  ::umount2(disk.c_str(), MNT_DETACH);
}

// --- Made-up journals ---------------------------------------------------------------------------

TEST(MadeUpJournals, AreRefusedQuicklyAndCheaply) {
  Work w("made-up");
  // The game's own peak without any journal of weight.
  writeBytes(w / "small.sbj", madeUpJournal("GamePlay", {}, 0, false));
  const Finished small = w.run({"--headless", "--replay", (w / "small.sbj").string()});
  ASSERT_GT(small.peakRssKb, 0);
  const struct {
    const char* what;
    std::function<std::string()> file;
    const char* says;
  } cases[] = {
      {"2 MB of records, unsealed",
       [&] {
         writeBytes(w / "unsealed.sbj", madeUpJournal("GamePlay", {}, 2'000'000, false));
         return (w / "unsealed.sbj").string();
       },
       "the check sum does not match"},
      {"2 MB of records, sealed",
       [&] {
         writeBytes(w / "sealed.sbj", madeUpJournal("GamePlay", {}, 2'000'000, true));
         return (w / "sealed.sbj").string();
       },
       ""},
      {"a file of 1 GB",
       [&] {
         const int fd = ::open((w / "huge.sbj").c_str(), O_WRONLY | O_CREAT, 0644);
         EXPECT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
         ::close(fd);
         return (w / "huge.sbj").string();
       },
       "larger than 4194304 bytes"},
      {"/dev/zero", [] { return std::string("/dev/zero"); }, "a device, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished f = w.run({"--headless", "--replay", c.file()}, 60);
    EXPECT_FALSE(f.hung);
    EXPECT_EQ(f.signal, 0) << f.err;
    EXPECT_NE(f.err.find(c.says), std::string::npos) << f.err;
    // Over what the game takes anyway: the file's bytes, and for a sealed one its records at 32
    // bytes each (a byte each in the file), with room for a sanitizer's shadow. The journal
    // reader once took 130 bytes a byte before it had read the check sum.
    EXPECT_LT(f.peakRssKb - small.peakRssKb, 128 * 1024) << f.peakRssKb << " kB";
    std::printf("%s: peak %ld kB (the game alone %ld kB)\n", c.what, f.peakRssKb, small.peakRssKb);
  }
}

TEST(MadeUpJournals, NameOnlyTheGamesScenes) {
  for (const char* scene : {"../../tmp/evil", "../config/remote", "/etc/passwd", "NoSuchScene"}) {
    SCOPED_TRACE(scene);
    Work w("scenes");
    writeBytes(w / "scene.sbj", madeUpJournal(scene, {}));
    const Finished f = w.run({"--headless", "--replay", (w / "scene.sbj").string()});
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_NE(f.err.find("the journal's scene \"" + std::string(scene) +
                         "\" is not one of the game's scenes"),
              std::string::npos)
        << f.err;
  }
}

// --- Temporary save folders ---------------------------------------------------------------------

bool alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The temporary save folders ("switchback-<pid>-XXXXXX") whose process is gone.
std::vector<std::string> leftBehind() {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("switchback-", 0) != 0) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + 11));
    if (pid > 0 && name.find('-', 11) != std::string::npos && !alive(pid))
      found.push_back(e.path().string());
  }
  return found;
}

TEST(TemporarySaveFolders, AreGoneAfterEveryEndAndStaleOnesAreSwept) {
  Work w("temp");
  // A folder a crashed run left: its process is gone.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const fs::path stale =
      fs::temp_directory_path() / ("switchback-" + std::to_string(dead) + "-AbCdEf");
  fs::create_directories(stale / "replays");
  // A run killed outright cannot remove its own folder: the next run sweeps it.
  writeFileText((w / "long.scn").string(), "launch\nwait 600\n");
  {
    Child killed({SB_SWITCHBACK, "--scenario", (w / "long.scn").string()});
    killed.readFor(1.0);
    killed.kill();
  }
  writeFileText((w / "bad.scn").string(), "launch\nno-such-word\n");
  const std::vector<std::vector<std::string>> runs = {
      {SB_SWITCHBACK, "--scenario", (w / "bad.scn").string()},
      {SB_SWITCHBACK, "--headless", "--replay", "/dev/zero"},
      {SB_SWITCHBACK, "--headless", "--replay", journalOfCity1()},
  };
  for (const auto& argv : runs) {
    SCOPED_TRACE(argv[1] + " " + argv.back());
    const Finished f = runToEnd(argv, 60);
    EXPECT_FALSE(f.hung);
    EXPECT_EQ(leftBehind(), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
}  // namespace sb::test
