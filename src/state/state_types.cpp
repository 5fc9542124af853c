// Registration of the game's state components.

#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerStateTypes(sb::Registry& registry) { (void)registry; }

}  // namespace game
