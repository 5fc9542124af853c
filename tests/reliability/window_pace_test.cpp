// A window without vsync (a virtual display has none, and Mesa is told to wait for no vertical
// blank): the game keeps real time, a second of game time a second, and sleeps until its next
// frame instead of turning. The processor time the main menu costs is printed, not judged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "child_process.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

TEST(WindowWithoutVsync, KeepsRealTimeOnTheMainMenu) {
  const fs::path save = fs::temp_directory_path() / ("sb-window-pace-" + std::to_string(getpid()));
  fs::remove_all(save);
  ChildSetup setup;
  setup.environment = {"vblank_mode=0", "LIBGL_ALWAYS_SOFTWARE=1", "SB_PACE_SECONDS=4"};
  const Finished f =
      runToEnd({SB_ON_DISPLAY, SB_PACED_GAME, "--save-dir", save.string()}, 120, setup);
  fs::remove_all(save);
  ASSERT_FALSE(f.hung) << f.err;
  double game = 0, wall = 0, cpu = 0;
  unsigned long long frames = 0;
  ASSERT_EQ(std::sscanf(f.out.c_str(), "game %lf wall %lf cpu %lf frames %llu", &game, &wall, &cpu,
                        &frames),
            4)
      << f.out << f.err;
  std::printf(
      "main menu without vsync: %.2f game s in %.2f wall s, %llu frames drawn, "
      "%.0f %% of a core\n",
      game, wall, frames, 100.0 * cpu / wall);
  // A loose bound: the game's clock follows the wall's, where steps rounded to nothing would
  // leave it at a few % of it. A loaded machine (ctest -j, a software rasteriser) may miss frames
  // past the pacer's cap, so the lower bound only tells a clock that follows from one that stalls.
  EXPECT_GT(game / wall, 0.4);
  EXPECT_LT(game / wall, 1.2);
}

}  // namespace
}  // namespace sb::test
