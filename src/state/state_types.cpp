// Registration of the game's state components.

#include "game.h"
#include "platform/core/type_registry.h"
#include "state/bg_sound.h"
#include "state/input_help.h"
#include "state/loading.h"
#include "state/loading_indicator.h"
#include "state/loading_testing.h"

namespace game {

// A new state component needs its own line here and its header above; each type listed supplies a
// static kTypeName and describe().
void registerStateTypes(sb::Registry& registry) {
  registry.add<BGSound>();
  registry.add<InputHelp>();
  registry.add<Loading>();
  registry.add<LoadingIndicator>();
  registry.add<LoadingTesting>();
}

}  // namespace game
