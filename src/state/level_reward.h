#pragma once
// The reward of a completed level: 100 money, and the next level of the mode opens when the level
// was the newest open one. The result screen pays it; a run that ends between the gentle stop
// and the result screen (a killed game, a closed tab) leaves it due, and the next start pays it.

#include <cstdint>

namespace sb {
class Store;
}

#include "state/rules.h"

namespace game {

inline constexpr int32_t kLevelReward = rules::kLevelReward;

// Pays the reward of `level`, opening the next one through unlockKey.
void payLevelReward(sb::Store& store, const char* unlockKey, int32_t level);

// At the gentle stop: the level of the mode being played is due its reward.
void markRewardDue(sb::Store& store);

// At start-up, before the first scene: pays the reward of a completed level whose result screen
// never ran, for the level and mode it was played in, and marks it paid, in the same commit.
void payAnUnpaidReward(sb::Store& store);

}  // namespace game
