/*
 * Hands the level number to the analytics instance if one exists, and otherwise leaves only a log
 * line naming that level.
 */
#include "menus/level_report.h"

#include <string>

#include "analytics/ga_manager.h"
#include "platform/core/world.h"

namespace game {

void reportLevelComplete(sb::World& world, int32_t level) {
  if (GA_Manager::instance) {
    GA_Manager::instance->OnLevelComplete(level);
    return;
  }
  world.log().write("Level " + std::to_string(level) +
                    " not reported: no analytics component in this run");
}

}  // namespace game
