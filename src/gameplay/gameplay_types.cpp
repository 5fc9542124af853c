// Registration of the game's gameplay components.

#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerGameplayTypes(sb::Registry& registry) { (void)registry; }

}  // namespace game
