#pragma once
// IItemEvent: something a trigger can fire ("do your event"). A plain interface, not a component
// type of its own; ItemEvent is the component that implements it.

namespace game {

class IItemEvent {
 public:
  virtual ~IItemEvent();
  // Fires the event; what it does is the implementer's.
  virtual void DoEvent() = 0;
};

}  // namespace game
