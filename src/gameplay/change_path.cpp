/*
 * Passes a train's entry into the volume on to the ItemEvent beside it, or logs that there is
 * none.
 */
#include "gameplay/change_path.h"

#include <string>

#include "gameplay/item_event.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace game {

void ChangePath::onTriggerEnter(sb::Collider& other) {
  if (!other.object().compareTag("Train")) return;
  // Written before the lookup, so it appears even when no event fires.
  world().log().write("Collide");
  if (auto* event = object().getComponent<ItemEvent>())
    event->DoEvent();
  else
    world().log().write("ChangePath on \"" + object().name() + "\": no ItemEvent to fire");
}

void ChangePath::describe(sb::TypeBuilder<ChangePath>& t) {
  (void)t;
}

}  // namespace game
