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

std::string_view causeTip(std::string_view cause) {
  static const std::string tooFast = "Arrive at the platform at " +
                                     std::to_string(rules::kSpeedZoneLimitKmh) + " km/h or less.";
  if (cause == kTooFast) return tooFast;
  if (cause == kWrongTurn) return "Hold the button the arrow shows past the switch.";
  if (cause == kHitCar) return "Wait at the crossing until the barriers are down.";
  if (cause == kRanCrossing) return "Stop at the line until the barriers are down.";
  if (cause == kStuck) return "Try again!";
  return "";
}

std::string starsLine(int32_t stars) {
  std::string line;
  for (int32_t i = 0; i < 3; ++i) line += i < stars ? "\u2605" : "\u2606";
  return line;
}

int32_t starsFor(const RunFigures& run) {
  int32_t points = run.stopKmh <= kSoftStopKmh ? 2 : run.stopKmh <= kFirmStopKmh ? 1 : 0;
  points += run.overLimitTenths <= kBriefOverLimitTenths  ? 2
            : run.overLimitTenths <= kLongOverLimitTenths ? 1
                                                          : 0;
  points += run.crossingsWaited > 0 ? run.crossingsWaited : 0;
  return points >= 4 ? 3 : points >= 2 ? 2 : 1;
}

}  // namespace game::outcome
