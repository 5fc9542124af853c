#pragma once
// ItemEvent: an editor-configured event (InteractEvent, a list of bindings) that DoEvent fires in
// list order, unless eventExecuted is set. Fired by the ChangePath trigger on the same object.

#include "gameplay/i_item_event.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/type_registry.h"

namespace game {

class ItemEvent : public sb::Component, public IItemEvent {
 public:
  static constexpr const char* kTypeName = "ItemEvent";
  static void describe(sb::TypeBuilder<ItemEvent>& t);

  sb::Event InteractEvent;     // may be empty
  bool eventExecuted = false;  // set in the level to silence the event; never set by DoEvent

  // Runs every binding of InteractEvent, unless eventExecuted is set.
  void DoEvent() override;
};

}  // namespace game
