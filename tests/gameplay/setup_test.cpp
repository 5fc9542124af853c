// Level set-up: start positions, sound switches, the chosen train and camera mount, the level
// object and its path, and stored values that name nothing.

#include <gtest/gtest.h>

#include "gameplay/city_start_positions.h"
#include "gameplay_fixture.h"
#include "state/bg_sound.h"

namespace gptest {
namespace {

// Set-up writes the game's start table exactly (the table itself is checked against the trains
// file the levels were laid out from, in tests/gameplay/trains_test.cpp).
TEST(CityStartPositions, SetUpWritesTheTableExactly) {
  // Levels count from 1 and trains from 0, so level 10 is `city[9]` while train 3 is `trains[3]`.
  // Each of the 40 pairs gets its own scene, so no start position carries over from the pair
  // before.
  for (int level = 1; level <= 10; ++level)
    for (int train = 0; train < 4; ++train) {
      SCOPED_TRACE("level " + std::to_string(level) + " train " + std::to_string(train));
      const auto starts = game::cityStartPositions(level, train);
      // Guards the dereferences below: an empty result ends the whole test here, and the remaining
      // pairs are not run.
      ASSERT_TRUE(starts);
      GameScene s;
      s.playCity(level, train);
      s.begin();
      // Compared without a tolerance, so a start value that is rounded or recomputed on its way to
      // the follower fails.
      EXPECT_EQ(s.trains[train].follower->startPosition(), starts->engine);
      auto* front = s.trains[train].wagons[0]->getComponent<sb::PathPositioner>();
      EXPECT_EQ(front->position(), starts->frontWagon);
      EXPECT_EQ(s.trains[train].follower->path(), s.city[level - 1].path);
    }
}

TEST(CityStartPositions, NothingOutsideLevelsOneToTenOrTrainsZeroToThree) {
  // Each bound is crossed while the other value stays valid: levels 0 and 11, trains -1 and 4. The
  // first pair spells out its type because the bare braces after it can't supply one for the loop.
  for (auto [level, train] : {std::pair{0, 0}, {11, 0}, {-1, 2}, {3, 4}, {3, -1}})
    EXPECT_FALSE(game::cityStartPositions(level, train)) << level << " " << train;
  // The highest accepted corner, without which a function that returns nothing for every input
  // would pass.
  EXPECT_TRUE(game::cityStartPositions(10, 3));
}

TEST(LevelSetUp, ActivatesTheTrainsParentAndMountsTheCameraOnChildTwo) {
  GameScene s;
  s.playCity(4, 2);
  s.begin();
  EXPECT_TRUE(s.trains[2].root->activeSelf());
  EXPECT_FALSE(s.trains[0].root->activeSelf());
  EXPECT_EQ(s.camera->parent(), s.trains[2].engine);
  const sb::Transform& mount = s.trains[2].engine->child(2)->transform();
  const glm::vec3 d = s.camera->transform().position() - mount.position();
  EXPECT_LT(glm::length(d), 1e-4f);
  // A quaternion and its negative are the same rotation, hence the absolute value. For unit
  // quaternions the dot product is the cosine of half the angle between them, so 0.9999 allows
  // about 1.6 degrees.
  EXPECT_GT(std::abs(glm::dot(s.camera->transform().rotation(), mount.rotation())), 0.9999f);
  EXPECT_TRUE(s.city[3].object->activeSelf());
  EXPECT_FALSE(s.city[2].object->activeSelf());
}

TEST(LevelSetUp, ForestLevelActivatesItsEntryAndKeepsTheScenesStartPositions) {
  GameScene s;
  s.playForest(5, 1);
  s.store.setInt("CityLevel", 3);  // the last city level stays stored during forest play
  // Placed before `begin()`, so that a set-up which wrote a city start in forest play would
  // overwrite the 0.5 and be caught below.
  s.trains[1].follower->setStartPosition(0.5);
  s.begin();
  EXPECT_TRUE(s.forest[4].object->activeSelf());
  // `city[2]` is the level that the stored `CityLevel` 3 would pick if the mode were ignored.
  EXPECT_FALSE(s.city[2].object->activeSelf());
  EXPECT_EQ(s.trains[1].follower->path(), s.forest[4].path);
  EXPECT_EQ(s.trains[1].follower->startPosition(), 0.5);
  EXPECT_EQ(s.trains[1].wagons[0]->getComponent<sb::PathPositioner>()->position(), 0.0);
}

TEST(LevelSetUp, SoundSwitchAppliesToTheThreeTrainSounds) {
  struct Case {
    int sound;
    bool builtEnabled, expected;
  };
  // 1 switches off and 2 switches on, each tried from the opposite state so that the change shows.
  // 0 and the unknown 7 leave the source as it was built.
  for (Case c : {Case{0, true, true},
                 {0, false, false},
                 {1, true, false},
                 {2, false, true},
                 {7, false, false}}) {
    SCOPED_TRACE("Sound " + std::to_string(c.sound));
    GameScene s;
    s.playCity(1, 0);
    s.store.setInt("Sound", c.sound);
    // The built state has to be in place before `begin()`, which applies the stored switch on top
    // of it.
    for (auto* src : {s.horn, s.running, s.brake}) src->setEnabled(c.builtEnabled);
    s.begin();
    for (auto* src : {s.horn, s.running, s.brake}) EXPECT_EQ(src->enabled(), c.expected);
  }
}

TEST(LevelSetUp, MusicSwitchAppliesToTheMusicPlayersSource) {
  struct Case {
    int music;
    bool builtEnabled, expected;
  };
  for (Case c : {Case{0, true, true},
                 {0, false, false},
                 {1, true, false},
                 {2, false, true},
                 {3, false, false}}) {
    SCOPED_TRACE("Music " + std::to_string(c.music));
    GameScene s;
    s.world.registry().add<game::BGSound>();
    sb::Object& player = s.make("BGSound");
    auto* source = player.addComponent<sb::AudioSource>();
    player.addComponent<game::BGSound>();
    // The static pointer is expected to be set as soon as the component is added, before `begin()`
    // runs.
    ASSERT_NE(game::BGSound::instance, nullptr);
    ASSERT_EQ(game::BGSound::instance, player.getComponent<game::BGSound>());
    source->setEnabled(c.builtEnabled);
    s.playCity(1, 0);
    s.store.setInt("Music", c.music);
    s.begin();
    EXPECT_EQ(source->enabled(), c.expected);
    // The static pointer outlives each pass's scene, so the player is destroyed while its world
    // still exists; the check after the loop expects null.
    s.world.destroy(player);
    s.frames(1);
  }
  EXPECT_EQ(game::BGSound::instance, nullptr);
}

TEST(LevelSetUp, StoredValuesThatNameNothingSetUpWhatTheyCanAndLogOnce) {
  {
    GameScene s;
    s.playCity(11, 0);  // beyond cityLevels
    s.begin();
    EXPECT_EQ(s.logCount("set-up: no level object for CityLevel 11 (cityLevels has 10)"), 1u);
    EXPECT_TRUE(s.trains[0].root->activeSelf());
    // The train is still activated when the level is out of range, but its follower is left
    // without a path.
    EXPECT_EQ(s.trains[0].follower->path(), nullptr);
  }
  {
    GameScene s;
    s.playCity(2, 4);  // no fifth train
    s.begin();
    EXPECT_EQ(s.logCount("set-up: no engine for Train 4 (trainsEngine has 4)"), 1u);
    EXPECT_TRUE(s.city[1].object->activeSelf());
    EXPECT_EQ(s.camera->parent(), nullptr);
    s.frames(5);  // the controls drive nothing, and say so once
    // Five frames have run by now, so a message logged on every frame would count 5 instead of 1.
    EXPECT_EQ(s.logCount("driving: no engine for Train 4 (trainsEngine has 4)"), 1u);
  }
  {
    GameScene s;
    // The lower end of the range: levels count from 1, so 0 has no entry, just as 11 has none
    // above.
    s.playForest(0, 1);
    s.begin();
    EXPECT_EQ(s.logCount("set-up: no level object for ForestLevel 0 (forestLevels has 10)"), 1u);
  }
}

TEST(LevelSetUp, WithoutAModeNoLevelIsActivated) {
  GameScene s;
  // Only the level number is stored, with no mode chosen, so a set-up that went by the number
  // alone would activate `city[1]`.
  s.store.setInt("CityLevel", 2);
  s.begin();
  for (const Level& l : s.city) EXPECT_FALSE(l.object->activeSelf());
  EXPECT_EQ(s.trains[0].follower->path(), nullptr);
}

}  // namespace
}  // namespace gptest
