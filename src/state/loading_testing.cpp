#include "state/loading_testing.h"

#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace game {

void LoadingTesting::start() {
  if (sceneToLoad.empty()) {
    world().log().write("LoadingTesting: no scene to load");
    return;
  }
  loadingOperation = world().loadSceneAsync(sceneToLoad);
}

// `loadingOperation` is a run-time handle with no scene-file form, so only the two authored fields
// are listed.
void LoadingTesting::describe(sb::TypeBuilder<LoadingTesting>& t) {
  t.field("sceneToLoad", &LoadingTesting::sceneToLoad);
  t.field("percentLoaded", &LoadingTesting::percentLoaded);
}

}  // namespace game
