/*
 * Steps the physics world, answers ray casts and passes registration calls from colliders and
 * bodies on to Impl, which holds the records. A step brings the records up to their objects'
 * transforms, simulates, writes poses back, then gathers overlaps and sends trigger calls. A ray
 * cast runs the same sync first, so it can also rebuild or reconfigure bodies between steps.
 * Components and records point at each other, and whichever side goes first must clear those
 * links.
 */
#include "platform/physics/physics_module.h"

// The public face of the physics module; its parts are listed in physics_private.h.

#include <algorithm>

#include "platform/physics/physics_private.h"

namespace sb {

// Nulls each component's links, since components may outlive the module and would otherwise call
// into freed records.
PhysicsModule::Impl::~Impl() {
  for (auto& cs : colliders) {
    removeProxy(*cs);
    cs->collider->module_ = nullptr;
    cs->collider->state_ = nullptr;
  }
  for (auto& bs : bodies) {
    takeOut(*bs);
    bs->rigidbody->module_ = nullptr;
    bs->rigidbody->state_ = nullptr;
  }
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

// --- PhysicsModule ---------------------------------------------------------------------------

PhysicsModule::PhysicsModule() : impl_(std::make_unique<Impl>(*this)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::physicsStep(World& world, float dt) {
  Impl& m = *impl_;
  if (!m.scanned) m.scanLateComers(world);
  m.syncAll();
  m.rebalanceStatics();
  // With a dt of zero nothing is simulated, but syncing, overlaps and trigger calls still run.
  if (dt > 0.0f) {
    // What stepSimulation does for the kinematic bodies in Bullet's world (it skips a step of
    // zero length too).
    if (m.kinematicsParked && !btFuzzyZero(dt))
      for (auto& bs : m.bodies)
        if (bs->parked) bs->body->saveKinematicState(dt);
    m.world.stepSimulation(dt, 0);  // one step of exactly dt: the world fixes it
  }
  m.writeBack();
  m.collectOverlaps();
  m.sendTriggerCalls(world);
}

std::optional<RaycastHit> PhysicsModule::raycast(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance) {
  const float length = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected too.
  if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
  impl_->syncAll();
  // Unit length keeps distances in world units: direction (0, 0, 2) with maxDistance 10 ends 10
  // units away, not 20.
  const glm::vec3 dir = direction / length;
  const float reach = std::min(maxDistance, kMaxRayLength);
  NearestRay ray(origin, dir, reach);
  impl_->broadphase.rayTest(toBt(origin), toBt(origin + dir * reach), ray);
  if (!ray.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = ray.hit->collider;
  hit.distance = ray.best;
  hit.point = origin + dir * ray.best;
  hit.normal = ray.bestNormal;
  return hit;
}

void PhysicsModule::setGravity(glm::vec3 gravity) {
  // Kept as well because configure() gives it to bodies that turn dynamic later.
  impl_->gravity = gravity;
  impl_->world.setGravity(toBt(gravity));
  for (auto& bs : impl_->bodies)
    if (bs->dynamic) bs->body->activate(true);
}

glm::vec3 PhysicsModule::gravity() const {
  return impl_->gravity;
}
size_t PhysicsModule::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsModule::bodyCount() const {
  return impl_->bodies.size();
}
size_t PhysicsModule::overlapCount() const {
  return impl_->previous.size();
}

void PhysicsModule::addCollider(Collider& c) {
  if (!c.state_) impl_->addCollider(c);
}
void PhysicsModule::removeCollider(Collider& c) {
  if (c.state_) impl_->removeCollider(*c.state_);
}
void PhysicsModule::colliderChanged(Collider& c) {
  if (c.state_) impl_->markDirty(*c.state_);
}
Rigidbody* PhysicsModule::attachedRigidbody(const Collider& c) const {
  return c.state_ && c.state_->body ? c.state_->body->rigidbody : nullptr;
}
void PhysicsModule::addBody(Rigidbody& b) {
  if (!b.state_) impl_->addBody(b);
}
void PhysicsModule::removeBody(Rigidbody& b) {
  // A Rigidbody refused as its object's second has no state, so removing it does nothing.
  if (b.state_) impl_->removeBody(*b.state_);
}
void PhysicsModule::bodyChanged(Rigidbody& b) {
  // Only marks the body; the next sync takes it out, configures it and puts it back.
  if (b.state_) b.state_->configDirty = true;
}

ColliderState* PhysicsModule::stateOf(const Collider& c) {
  return c.state_;
}
BodyState* PhysicsModule::stateOf(const Rigidbody& b) {
  return b.state_;
}

}  // namespace sb
