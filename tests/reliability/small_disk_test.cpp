// A whole campaign on a save folder of a very small file system: the save's own write-ahead log
// must not take the room the save needs, so every level is kept. Needs root for the mount (a
// tmpfs of a set size); skipped otherwise.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "child_process.h"
#include "platform/store/sqlite_store.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

TEST(SmallDisk, ACampaignOnA32KiBFileSystemKeepsEveryLevel) {
  const fs::path work = fs::temp_directory_path() / ("sb-small-disk-" + std::to_string(getpid()));
  const fs::path disk = work / "disk";
  fs::remove_all(work);
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=32k") != 0) {
    const std::string why = std::strerror(errno);
    fs::remove_all(work);
    GTEST_SKIP() << "cannot mount a small file system: " << why;
  }
  const fs::path log = work / "game.log";
  const Finished f = runToEnd({SB_SWITCHBACK, "--headless", "--autoplay", "--save-dir",
                               disk.string(), "--log", log.string()},
                              300);
  EXPECT_EQ(f.exitCode, 0) << f.err;
  EXPECT_EQ(f.err.find("could not be saved"), std::string::npos) << f.err;
  // Read from a copy: opening the save on the full disk is a test of its own.
  const fs::path copy = work / "copy";
  fs::create_directories(copy);
  for (const auto& e : fs::directory_iterator(disk)) fs::copy(e.path(), copy / e.path().filename());
  ::umount2(disk.c_str(), MNT_DETACH);
  {
    SqliteStore save(copy / SqliteStore::kFileName);
    EXPECT_EQ(save.getInt("UnlockedCityLevel"), 11);
    EXPECT_EQ(save.getInt("UnlockedForestLevel"), 11);
  }
  fs::remove_all(work);
}

}  // namespace
}  // namespace sb::test
