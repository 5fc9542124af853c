// Registration of the game's menus components.

#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerMenuTypes(sb::Registry& registry) { (void)registry; }

}  // namespace game
