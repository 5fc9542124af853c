#include "state/level_reward.h"

#include "platform/store/store.h"
#include "state/stored_keys.h"

namespace game {

void payLevelReward(sb::Store& store, const char* unlockKey, int32_t level) {
  store.setInt(stored::kTotalEarning, store.getInt(stored::kTotalEarning) + kLevelReward);
  // Only completing the newest open level opens the next one.
  if (store.getInt(unlockKey) == level) store.setInt(unlockKey, store.getInt(unlockKey) + 1);
}

void markRewardDue(sb::Store& store) {
  if (store.getInt(stored::kCityMode) == 1)
    store.setInt(stored::kRewardDue, store.getInt(stored::kCityLevel));
  if (store.getInt(stored::kForestMode) == 1)
    store.setInt(stored::kRewardDue, stored::kForestRewardDue + store.getInt(stored::kForestLevel));
}

void payAnUnpaidReward(sb::Store& store) {
  const int32_t due = store.getInt(stored::kRewardDue);
  if (due == 0) return;
  // The level is named by the key, not read from the mode and level keys: the menus may have
  // chosen another since the stop.
  const bool forest = due > stored::kForestRewardDue;
  const int32_t level = forest ? due - stored::kForestRewardDue : due;
  if (level >= 1 && level <= rules::kLevelsPerMode &&
      store.getString(stored::kGameOver) == stored::kLevelComplete)
    payLevelReward(store, forest ? stored::kUnlockedForestLevel : stored::kUnlockedCityLevel,
                   level);
  store.setInt(stored::kRewardDue, 0);
}

}  // namespace game
