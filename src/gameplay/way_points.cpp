/*
 * One raycast per physics step decides the whole step: no hit drives straight on, a waypoint hit
 * turns and then drives, and a hit on something else returns before moving. A blocked walker keeps
 * no waiting state, so it sets off again on the first step whose ray is clear or meets a marker.
 */
#include "gameplay/way_points.h"

#include "gameplay/look_rotation.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_module.h"

namespace game {

namespace {
constexpr float kLookAhead = 100.0f;  // ray length
constexpr float kTurnRate = 5.0f;     // share of the turn per second
}  // namespace

void WayPoints::fixedUpdate() {
  auto* physics = world().module<sb::PhysicsModule>();
  if (!physics) return;
  sb::Transform& self = transform();
  const float dt = world().deltaTime();
  const glm::vec3 origin = self.position() + glm::vec3(0.0f, inc, 0.0f);
  const glm::vec3 direction = self.forward() + directionX * self.right();  // not normalised
  const auto hit = physics->raycast(origin, direction, kLookAhead);
  if (!hit) {
    self.translateLocal(glm::vec3(0.0f, 0.0f, speed * dt));
    return;
  }
  sb::Object& marker = hit->collider->object();
  if (!marker.compareTag("waypoint")) return;  // something in the way: wait
  world().log().write("A");
  temp = &marker.transform();
  // When no rotation comes back, the previous target stays in use, which is the identity until a
  // first one is found.
  if (auto look = lookRotation(marker.transform().position() - self.position())) rotation = *look;
  // The share applies to the turn still left: with a dt of 0.02 s it is 5 * 0.02 = 0.1, so the
  // turn eases out. Turning comes before the move, so this step already follows the new heading.
  self.setRotation(slerpClamped(self.rotation(), rotation, kTurnRate * dt));
  self.translateLocal(glm::vec3(0.0f, 0.0f, speed * dt));
}

void WayPoints::describe(sb::TypeBuilder<WayPoints>& t) {
  t.field("speed", &WayPoints::speed);
  t.field("rotation", &WayPoints::rotation);
  t.field("temp", &WayPoints::temp);
  t.field("signals", &WayPoints::signals);
  t.field("forklift", &WayPoints::forklift);
  t.field("Controls", &WayPoints::Controls);
  t.field("directionX", &WayPoints::directionX);
  t.field("inc", &WayPoints::inc);
  t.field("fwd", &WayPoints::fwd);
  t.field("nextSignal", &WayPoints::nextSignal);
  t.field("stop", &WayPoints::stop);
  t.field("HudCamera", &WayPoints::HudCamera);
  t.field("mainCamera", &WayPoints::mainCamera);
}

}  // namespace game
