// Registration of the game's analytics components.

#include "analytics/analytics_manager.h"
#include "analytics/ga_manager.h"
#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerAnalyticsTypes(sb::Registry& registry) {
  registry.add<GA_Manager>();
  registry.add<analyticsManager>();
}

}  // namespace game
