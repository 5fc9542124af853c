/*
 * Moves the camera first and turns it second, so the view direction is measured from the new
 * position.
 */
#include "gameplay/camear_follow.h"

#include <algorithm>

#include "gameplay/look_rotation.h"
#include "platform/core/object.h"

namespace game {

void CamearFollow::fixedUpdate() {
  const sb::Transform* t = target.get();
  if (!t) return;
  sb::Transform& self = transform();
  const glm::vec3 wanted = t->position() + offset;
  const glm::vec3 current = self.position();
  // At 0.125 a gap of 8 m becomes 7 m after one step.
  self.setPosition(current + (wanted - current) * std::clamp(smoothSpeed, 0.0f, 1.0f));
  // Without a usable direction the old rotation stays.
  if (auto look = lookRotation(t->position() - self.position())) self.setRotation(*look);
}

void CamearFollow::describe(sb::TypeBuilder<CamearFollow>& t) {
  t.field("target", &CamearFollow::target);
  t.field("smoothSpeed", &CamearFollow::smoothSpeed);
  t.field("offset", &CamearFollow::offset);
}

}  // namespace game
