#pragma once
// How a level ended, in the words the player reads: why it failed (stored under
// stored::kFailCause by the gameplay scene, shown on the driving screen at once and on the result
// screen), and how well a completed run went (stars from the run's figures).

#include <cstdint>
#include <string>
#include <string_view>

#include "state/rules.h"

namespace game::outcome {

// The stored names of the failure causes.
inline constexpr std::string_view kTooFast = "TooFast";          // too fast at the station
inline constexpr std::string_view kWrongTurn = "WrongTurn";      // a junction taken wrongly
inline constexpr std::string_view kHitCar = "HitCar";            // ran into a road vehicle
inline constexpr std::string_view kRanCrossing = "RanCrossing";  // did not wait at the crossing
inline constexpr std::string_view kStuck = "Stuck";              // the train could not go on

// The key of the line the player reads for a stored cause (in the language tables); "" for an
// unknown or empty one.
std::string_view causeKey(std::string_view cause);
// The key of what to do better next time, for the result screen; "" for an unknown or empty
// cause.
std::string_view tipKey(std::string_view cause);

// A completed run's figures.
struct RunFigures {
  int32_t stopKmh = 0;          // speed at the stop point
  int32_t overLimitTenths = 0;  // time over speed limits, tenths of a second
  int32_t crossings = 0;        // level crossings met
  int32_t crossingsWaited = 0;  // of those, waited out (not run while open to the road)
};

// Points of a run: 2 for a stop at kSoftStopKmh or less (1 up to kFirmStopKmh), 2 for at most
// kBriefOverLimitTenths over the limits (1 up to kLongOverLimitTenths), and 1 for each crossing
// waited out. Stars: 1 for completing the level, 2 from 2 points, 3 from 4 points.
inline constexpr int32_t kSoftStopKmh = rules::kSoftStopKmh;
inline constexpr int32_t kFirmStopKmh = rules::kFirmStopKmh;
inline constexpr int32_t kBriefOverLimitTenths = rules::kBriefOverLimitTenths;
inline constexpr int32_t kLongOverLimitTenths = rules::kLongOverLimitTenths;
int32_t starsFor(const RunFigures& run);

// Stars as the player reads them: `stars` filled ones (clamped to 0..3) then empty ones, three
// in all ("★★☆").
std::string starsLine(int32_t stars);

// The hazards a first level explains once each, as bits of stored::kHintsSeen.
enum Hint : int32_t {
  kHintJunction = 1,
  kHintSpeedZone = 2,
  kHintCrossing = 4,
  kHintStation = 8,
};

}  // namespace game::outcome
