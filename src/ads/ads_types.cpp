// Registration of the game's ads components.

#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerAdsTypes(sb::Registry& registry) { (void)registry; }

}  // namespace game
