/*
 * Copies the engine's rotation once but its position every frame, so the rig keeps its heading
 * while the engine turns.
 */
#include "gameplay/smooth_follow.h"

#include "gameplay/game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

void SmoothFollow::start() {
  GameManager* gm = world().findObjectOfType<GameManager>();
  if (!gm) {
    world().log().write("SmoothFollow on \"" + object().name() + "\": no GameManager in the scene");
    // player keeps the value it already had, and lateUpdate follows that if it is set.
    return;
  }
  player = gm->engine("SmoothFollow");
  if (sb::Object* p = player.get()) transform().setRotation(p->transform().rotation());
}

void SmoothFollow::lateUpdate() {
  if (sb::Object* p = player.get()) transform().setPosition(p->transform().position() + offset);
}

void SmoothFollow::describe(sb::TypeBuilder<SmoothFollow>& t) {
  t.field("player", &SmoothFollow::player);
  t.field("offset", &SmoothFollow::offset);
}

}  // namespace game
