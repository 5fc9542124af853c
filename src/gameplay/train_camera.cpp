/*
 * Swings a stationary camera toward a point near its target; awake must have stored trs before
 * lateUpdate can act.
 */
#include "gameplay/train_camera.h"

#include "gameplay/look_rotation.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

void TrainCamera::awake() {
  trs = &transform();
}

void TrainCamera::lateUpdate() {
  const sb::Transform* t = target.get();
  sb::Transform* self = trs.get();
  if (!t || !self) return;
  const glm::vec3 aim =
      t->position() + offset.x * t->right() + offset.y * t->up() + offset.z * t->forward();
  // With no valid rotation, such as an aim point straight overhead, the camera keeps its last one.
  // Speed 1 over 0.02 s turns 2% of the remaining angle.
  if (auto wanted = lookRotation(aim - self->position()))
    self->setRotation(slerpClamped(self->rotation(), *wanted, speed * world().deltaTime()));
}

void TrainCamera::describe(sb::TypeBuilder<TrainCamera>& t) {
  t.field("target", &TrainCamera::target);
  t.field("offset", &TrainCamera::offset);
  t.field("speed", &TrainCamera::speed);
  t.field("trs", &TrainCamera::trs);
}

}  // namespace game
