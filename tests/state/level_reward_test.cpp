// A completed level whose result screen never ran (the game killed, the tab closed in the two
// seconds between the stop and the result) is paid at the next start, for the level it was, once.

#include "state/level_reward.h"

#include <gtest/gtest.h>

#include "platform/store/memory_store.h"
#include "state/stored_keys.h"

namespace game {
namespace {

struct DueCase {
  const char* name;
  int32_t due;          // the marker as the stop left it
  const char* outcome;  // "GameOver"
  int32_t cityLevel;    // as the menus left it
  int32_t unlockedCity, unlockedForest;
  int32_t money, expectCity, expectForest;  // after the start
};

TEST(LevelReward, AStartPaysTheRewardLeftDueOnceForTheLevelItWas) {
  const DueCase cases[] = {
      {"the newest city level", 3, "LevelComplete", 3, 3, 1, 150, 4, 1},
      {"an older city level", 2, "LevelComplete", 2, 5, 1, 150, 5, 1},
      {"the newest forest level", stored::kForestRewardDue + 7, "LevelComplete", 0, 1, 7, 150, 1,
       8},
      {"city level 10", 10, "LevelComplete", 10, 10, 1, 150, 11, 1},
      // The menus chose another level before the run ended: the level of the stop opens the next.
      {"another level chosen since", 3, "LevelComplete", 5, 3, 1, 150, 4, 1},
      {"nothing due", 0, "LevelComplete", 3, 3, 1, 50, 3, 1},
      {"a failure written after the stop", 3, "LevelFailed", 3, 3, 1, 50, 3, 1},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    sb::MemoryStore store;
    store.setInt(stored::kRewardDue, c.due);
    store.setString(stored::kGameOver, c.outcome);
    store.setInt(stored::kCityLevel, c.cityLevel);
    store.setInt(stored::kUnlockedCityLevel, c.unlockedCity);
    store.setInt(stored::kUnlockedForestLevel, c.unlockedForest);
    store.setInt(stored::kTotalEarning, 50);
    payAnUnpaidReward(store);
    EXPECT_EQ(store.getInt(stored::kTotalEarning), c.money);
    EXPECT_EQ(store.getInt(stored::kUnlockedCityLevel), c.expectCity);
    EXPECT_EQ(store.getInt(stored::kUnlockedForestLevel), c.expectForest);
    EXPECT_EQ(store.getInt(stored::kRewardDue), 0);
    payAnUnpaidReward(store);  // a second start pays nothing more
    EXPECT_EQ(store.getInt(stored::kTotalEarning), c.money);
  }
}

}  // namespace
}  // namespace game
