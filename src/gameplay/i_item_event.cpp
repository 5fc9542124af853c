#include "gameplay/i_item_event.h"

namespace game {

// Defined here so that the interface's vtable lives in one place.
IItemEvent::~IItemEvent() = default;

}  // namespace game
