// What the driving scene's load reads of the levels, as the game tells a page that fetches the
// levels late: for each of the twenty levels the game names one file, and the scene loads and
// sets that level up from an assets folder whose levels folder holds that file alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/game_manager.h"
#include "gameplay/played_level.h"
#include "headless_game.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "state/stored_keys.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The game's assets with only `level` in levels/ (links to the real files).
class AssetsWithOneLevel {
 public:
  AssetsWithOneLevel(const fs::path& assets, const std::string& level) {
    dir_ = fs::temp_directory_path() / ("sb-one-level-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "levels");
    for (const auto& entry : fs::directory_iterator(assets))
      if (entry.path().filename() != "levels")
        fs::create_directory_symlink(entry.path(), dir_ / entry.path().filename());
    fs::create_symlink(assets / level, dir_ / level);
  }
  ~AssetsWithOneLevel() { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

void play(sb::Store& store, int city, int forest, int level) {
  store.setInt(stored::kCityMode, city);
  store.setInt(stored::kForestMode, forest);
  store.setInt(city ? stored::kCityLevel : stored::kForestLevel, level);
}

TEST(SceneNeeds, TheDrivingSceneNeedsThePlayedLevelsFileAndNoOther) {
  HeadlessGame game("scene_needs");
  sb::World& world = game.world();
  const std::string assets = world.assetsDir();
  for (const bool city : {true, false}) {
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE((city ? "city " : "forest ") + std::to_string(level));
      play(world.store(), city, !city, level);
      const std::vector<std::string> needs = sceneNeeds(world, "GamePlay");
      ASSERT_EQ(needs.size(), 1u);
      AssetsWithOneLevel one(assets, needs[0]);
      world.setAssetsDir(one.dir());
      const uint64_t before = world.log().total();
      game.load("GamePlay");
      game.step();
      world.setAssetsDir(assets);
      EXPECT_EQ(world.activeSceneName(), "GamePlay");
      auto* gm = world.findObjectOfType<GameManager>();
      ASSERT_NE(gm, nullptr);
      EXPECT_NE(gm->currentLevel("test"), nullptr);
      const std::vector<std::string> lines = world.log().recent();
      for (size_t i = lines.size() - (world.log().total() - before); i < lines.size(); ++i)
        ADD_FAILURE() << "logged: " << lines[i];
    }
  }
}

// Where the store names no level of the scene's lists, or the scene is not the driving one, the
// game says nothing (the page then waits for every level).
TEST(SceneNeeds, NothingIsSaidWithoutAPlayedLevel) {
  HeadlessGame game("scene_needs_none");
  sb::Store& store = game.world().store();
  struct Case {
    const char* what;
    int city, forest, level;
    const char* scene;
  };
  for (const Case& c :
       {Case{"no mode", 0, 0, 1, "GamePlay"}, Case{"level 0", 1, 0, 0, "GamePlay"},
        Case{"level 11", 0, 1, 11, "GamePlay"}, Case{"a menu", 0, 1, 1, "TrainSelection"}}) {
    SCOPED_TRACE(c.what);
    play(store, c.city, c.forest, c.level);
    EXPECT_TRUE(sceneNeeds(game.world(), c.scene).empty());
  }
}

}  // namespace
}  // namespace game
