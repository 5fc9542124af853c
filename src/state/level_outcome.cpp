#include "state/level_outcome.h"

namespace game::outcome {

std::string_view causeText(std::string_view cause) {
  if (cause == kTooFast) return "Too fast at the station";
  if (cause == kWrongTurn) return "Wrong turn";
  if (cause == kHitCar) return "You hit a car";
  if (cause == kRanCrossing) return "You ran the crossing";
  if (cause == kStuck) return "The train cannot go on";
  return "";
}

int32_t starsFor(const RunFigures& run) {
  int32_t points = run.stopKmh <= kSoftStopKmh ? 2 : run.stopKmh <= kFirmStopKmh ? 1 : 0;
  points += run.overLimitTenths <= 0 ? 2 : run.overLimitTenths <= kShortOverLimitTenths ? 1 : 0;
  points += run.crossingsWaited > 0 ? run.crossingsWaited : 0;
  return points >= 4 ? 3 : points >= 2 ? 2 : 1;
}

}  // namespace game::outcome
