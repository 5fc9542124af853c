/*
 * Runs a configured list of bindings on request; as DoEvent leaves the flag alone, repeated calls
 * run the list again.
 */
#include "gameplay/item_event.h"

namespace game {

void ItemEvent::DoEvent() {
  if (eventExecuted) return;
  if (!InteractEvent.empty()) InteractEvent.invoke();
}

void ItemEvent::describe(sb::TypeBuilder<ItemEvent>& t) {
  t.field("InteractEvent", &ItemEvent::InteractEvent);
  t.field("eventExecuted", &ItemEvent::eventExecuted);
  t.op("DoEvent", &ItemEvent::DoEvent);
}

}  // namespace game
