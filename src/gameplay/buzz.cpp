#include "gameplay/buzz.h"

#include "platform/app/app_requests.h"
#include "platform/core/world.h"
#include "state/stored_keys.h"

namespace game {

void buzz(sb::World& world, int ms) {
  if (world.store().getInt(stored::kVibration) == 1) return;  // switched off in the settings
  if (auto* requests = world.module<sb::AppRequests>()) requests->vibrate(ms);
}

}  // namespace game
