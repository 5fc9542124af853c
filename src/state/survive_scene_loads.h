#pragma once
// surviveSceneLoads: takes an object out of its scene for the rest of the run.
//
// Only a root survives scene loads on its own, and the ad services prefab places the manager and
// the analytics component under a holder that stays with its scene (with the ad switch, which
// must not survive). So the object becomes a root first. Called at wake-up, so that a scene left
// before its first frame keeps them; the engine still wakes every sibling left in the holder.

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

inline void surviveSceneLoads(sb::Object& object) {
  object.setParent(nullptr);
  object.world().dontDestroyOnLoad(object);
}

}  // namespace game
