/*
 * Stateless functions that turn a stored failure cause into text keys, and a run's figures into
 * one to three stars and the line that shows them.
 */
#include "state/level_outcome.h"

namespace game::outcome {

std::string_view causeKey(std::string_view cause) {
  if (cause == kTooFast) return "cause_too_fast";
  if (cause == kWrongTurn) return "cause_wrong_turn";
  if (cause == kHitCar) return "cause_hit_car";
  if (cause == kRanCrossing) return "cause_ran_crossing";
  if (cause == kStuck) return "cause_stuck";
  return "";
}

std::string_view tipKey(std::string_view cause) {
  if (cause == kTooFast) return "tip_too_fast";
  if (cause == kWrongTurn) return "tip_wrong_turn";
  if (cause == kHitCar) return "tip_hit_car";
  if (cause == kRanCrossing) return "tip_ran_crossing";
  if (cause == kStuck) return "try_again";
  return "";
}

std::string starsLine(int32_t stars) {
  std::string line;
  // Needs no separate clamp: -1 gives three empty stars and 5 gives three filled ones.
  for (int32_t i = 0; i < 3; ++i) line += i < stars ? "\u2605" : "\u2606";
  return line;
}

int32_t starsFor(const RunFigures& run) {
  int32_t points = run.stopKmh <= kSoftStopKmh ? 2 : run.stopKmh <= kFirmStopKmh ? 1 : 0;
  points += run.overLimitTenths <= kBriefOverLimitTenths  ? 2
            : run.overLimitTenths <= kLongOverLimitTenths ? 1
                                                          : 0;
  points += run.crossingsWaited > 0 ? run.crossingsWaited : 0;
  // A firm stop (1), a brief time over the limits (2) and one crossing waited out (1) make 4
  // points, so 3 stars.
  return points >= 4 ? 3 : points >= 2 ? 2 : 1;
}

}  // namespace game::outcome
