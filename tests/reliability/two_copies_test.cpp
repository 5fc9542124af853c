// Two copies of the game started at the same moment on one save folder: exactly one owns it and
// plays with the save, the other is refused with its one line, whatever the timing, and the save
// is whole afterwards. (bench/save_pairs.py runs many more pairs and prints the figures.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "child_process.h"
#include "platform/store/sqlite_store.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

TEST(TwoCopies, StartedTogetherExactlyOneOwnsTheFolderAndTheSaveIsWhole) {
  constexpr int kPairs = 20;
#ifdef SB_SANITIZED_BUILD
  const char* kFrames = "20000";
#else
  const char* kFrames = "200000";
#endif
  const fs::path work = fs::temp_directory_path() / ("sb-two-copies-" + std::to_string(getpid()));
  fs::remove_all(work);
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    const fs::path folder = work / ("pair" + std::to_string(pair));
    const bool existing = pair % 2 == 1;  // half on a fresh folder, half on a save
    if (existing) {
      SqliteStore seed(folder / SqliteStore::kFileName);
      seed.setInt("TotalEarning", 300);
    }
    Finished runs[2];
    std::latch release(2);
    auto play = [&](int copy) {
      const std::string log =
          (work / ("pair" + std::to_string(pair) + "-" + std::to_string(copy) + ".log")).string();
      release.arrive_and_wait();
      // Long enough (about half a second, a few seconds under the sanitizers) that the two runs
      // overlap even on a busy machine.
      runs[copy] = runToEnd({SB_SWITCHBACK, "--headless", "--frames", kFrames, "--save-dir",
                             folder.string(), "--log", log});
      runs[copy].out = readFileText(log);  // the log, in place of the unused standard output
    };
    std::thread first(play, 0), second(play, 1);
    first.join();
    second.join();
    int owners = 0, refused = 0;
    for (const Finished& run : runs) {
      EXPECT_EQ(run.out.find("without saving"), std::string::npos) << run.out;
      if (run.exitCode == 0) ++owners;
      if (run.exitCode != 0 && run.err.find(SqliteStore::kInUse) != std::string::npos) ++refused;
    }
    EXPECT_EQ(owners, 1);
    EXPECT_EQ(refused, 1) << runs[0].err << runs[1].err;
    const fs::path save = folder / SqliteStore::kFileName;
    ASSERT_GT(fs::file_size(save), 0u);
    std::vector<std::string> lines;
    SqliteStore reopened(save, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_TRUE(lines.empty()) << lines[0];
    EXPECT_EQ(reopened.getInt("TotalEarning"), existing ? 300 : 0);
    EXPECT_EQ(reopened.getInt("CityMode"), 0);
    EXPECT_FALSE(reopened.empty()) << "the main menu's first write is saved";
  }
  fs::remove_all(work);
}

}  // namespace
}  // namespace sb::test
