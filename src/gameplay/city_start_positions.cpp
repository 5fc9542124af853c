/*
 * Picks a train's table by its weight class and reads the level's row, after ruling out levels and
 * trains outside the tables.
 */
#include "gameplay/city_start_positions.h"

#include <string_view>

#include "state/rules.h"

namespace game {

std::optional<StartPositions> cityStartPositions(int32_t level, int32_t train) {
  if (level < 1 || level > rules::kLevelsPerMode || train < 0 || train >= rules::kTrainCount)
    return std::nullopt;
  const bool heavy = std::string_view(rules::json::kCityStartClass[train]) == "heavy";
  // Level 3 reads row 2.
  const double(&s)[2] =
      (heavy ? rules::json::kCityStartsHeavy : rules::json::kCityStartsLight)[level - 1];
  return StartPositions{s[0], s[1]};
}

}  // namespace game
