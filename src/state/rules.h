#pragma once
// The rules of the game, read from the one table assets/levels/src/rules.json (and the train count
// from trains.json) that the scene generators read too; the build writes them into game_rules.h.

#include <cstdint>
#include <string>

#include "state/game_rules.h"

namespace game::rules {

// A speed zone's limit; above it the speed warning shows and a stop at the station fails.
inline constexpr int32_t kSpeedZoneLimitKmh = json::kSpeedZoneLimitKmh;
// Path units are metres: a speed in m/s times this is km/h.
inline constexpr float kKmhPerMetrePerSecond = json::kKmhPerMetrePerSecond;
// The speed zone's limit in the path's m/s.
inline constexpr float kSpeedZoneLimit = kSpeedZoneLimitKmh / kKmhPerMetrePerSecond;
// Seconds from a crossing's start until its barriers are down (the road traffic is timed to it).
inline constexpr float kCrossingWaitSeconds = json::kCrossingWaitSeconds;
// Levels in each mode (city, forest).
inline constexpr int32_t kLevelsPerMode = json::kLevelsPerMode;
// Trains in the shop, in trains.json's order.
inline constexpr int32_t kTrainCount = json::kTrainCount;

// What a completed level pays (on the result screen), in the money's units.
inline constexpr int32_t kLevelReward = json::kLevelReward;

// A run's points (state/level_outcome.h counts them): 2 for a stop at kSoftStopKmh or less (1 up
// to kFirmStopKmh), 2 for at most kBriefOverLimitTenths over the limits (1 up to
// kLongOverLimitTenths).
inline constexpr int32_t kSoftStopKmh = json::kSoftStopKmh;
inline constexpr int32_t kFirmStopKmh = json::kFirmStopKmh;
inline constexpr int32_t kBriefOverLimitTenths = json::kBriefOverLimitTenths;
inline constexpr int32_t kLongOverLimitTenths = json::kLongOverLimitTenths;

// The colour of a lit HUD cue (the button to hold), linear RGB.
inline constexpr const float (&kHudCueLit)[3] = json::kHudCueLit;

// The money label's text for a balance, as every screen and the payout show it.
inline std::string moneyLabel(int32_t balance) {
  return json::kMoneyLabelPrefix + std::to_string(balance);
}

}  // namespace game::rules
