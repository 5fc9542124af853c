#include "menus/level_report.h"

#include <string>

#include "platform/core/world.h"

// SB_HAVE_GA_MANAGER is set by this folder's CMakeLists.txt once the analytics component is built.
#if SB_HAVE_GA_MANAGER
#include "ads/ga_manager.h"
#endif

namespace game {

void reportLevelComplete(sb::World& world, int32_t level) {
#if SB_HAVE_GA_MANAGER
  if (GA_Manager::instance) {
    GA_Manager::instance->OnLevelComplete(level);
    return;
  }
#endif
  world.log().write("Level: " + std::to_string(level));
}

}  // namespace game
