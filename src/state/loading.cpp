/*
 * Records the active scene's build index once, when the component starts.
 */
#include "state/loading.h"

#include "platform/core/world.h"

namespace game {

void Loading::start() {
  sceneIndex = world().activeSceneIndex();
}

void Loading::describe(sb::TypeBuilder<Loading>& t) {
  t.field("sceneIndex", &Loading::sceneIndex);
}

}  // namespace game
