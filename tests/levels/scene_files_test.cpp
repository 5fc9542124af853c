// The game's scene files, every part read: the game reads a prefab instance placed inactive (a
// level of the driving scene) only when it is first active, so its faults would show only when
// a player reaches it. Here every scene of the build list is read with all its prefabs, as a
// load did before, and must have no fault.

#include <gtest/gtest.h>

#include <string>

#include "headless_game.h"
#include "platform/scene/scene_loader.h"
#include "state/build_list.h"

namespace game {
namespace {

class SceneFile : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneFile, ReadsWithEveryPartAndNoFault) {
  HeadlessGame game("scene_files");
  sb::SceneLoader loader(game.world());
  loader.setDeferInactive(false);
  const bool read = loader.parseScene(GetParam()) != nullptr;
  std::string faults;
  for (const std::string& e : loader.errors()) faults += e + "\n";
  EXPECT_TRUE(read) << faults;
}

INSTANTIATE_TEST_SUITE_P(BuildList, SceneFile, ::testing::ValuesIn(buildList()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace game
