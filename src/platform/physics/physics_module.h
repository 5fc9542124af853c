#pragma once
// PhysicsModule: box colliders, rigid bodies, trigger calls and ray casts, with Bullet behind it.
//
// The app adds one to the World; colliders and bodies find it with world().module<PhysicsModule>()
// when they are enabled. Each fixed step (frame step 2, after the fixedUpdate() calls):
//   1. colliders and bodies follow their objects' transforms (static colliders only when their
//      transform's version changed; kinematic bodies every step);
//   2. Bullet steps the dynamic bodies by the fixed step; their poses are written back to their
//      objects (parents before children);
//   3. trigger calls: for every overlapping pair in which at least one collider is a trigger and at
//      least one belongs to a rigid body (on its object or an ancestor), enter once when the pair
//      starts to overlap, then stay on that step and every later step while it overlaps. Both
//      objects get the call, each given the other's collider. A pair that separates and meets
//      again enters again. Two colliders of the same body never pair.
// Disabled colliders and inactive objects are out of the physics entirely: they leave their pairs
// (without a call) and are not hit by rays.
//
// Cost: a static collider that does not move costs one version check per step; the broadphase
// keeps static boxes in its fixed tree. Kinematic bodies stay out of Bullet's world while it has
// no dynamic body for them to push. The step does not allocate once the pair lists have grown.
// Main thread only.

#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/core/module.h"
#include "platform/physics/raycast_hit.h"

namespace sb {

class Collider;
class Rigidbody;
class World;
struct BodyState;
struct ColliderState;

class PhysicsModule final : public Module {
 public:
  PhysicsModule();
  ~PhysicsModule() override;
  PhysicsModule(const PhysicsModule&) = delete;
  PhysicsModule& operator=(const PhysicsModule&) = delete;

  // One fixed step of `dt` seconds of game time (see above).
  void physicsStep(World& world, float dt) override;

  // The nearest collider (triggers included) that a ray from `origin` along `direction` enters
  // within `maxDistance`; `direction` need not be unit length (zero length hits nothing).
  // Colliders the ray starts inside are not hit. Sees objects where they are now.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance);

  // World gravity in m/s²; default (0, -9.81, 0).
  void setGravity(glm::vec3 gravity);
  glm::vec3 gravity() const;

  // Diagnostics and tests: registered colliders, registered bodies, pairs overlapping now.
  size_t colliderCount() const;
  size_t bodyCount() const;
  size_t overlapCount() const;

  // --- Called by Collider and Rigidbody ------------------------------------------------------
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);
  Rigidbody* attachedRigidbody(const Collider& c) const;
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void bodyChanged(Rigidbody& b);

 private:
  struct Impl;
  // The record of a registered collider or body (null when not registered); for Impl, which
  // is not itself a friend of the components.
  static ColliderState* stateOf(const Collider& c);
  static BodyState* stateOf(const Rigidbody& b);

  std::unique_ptr<Impl> impl_;
};

}  // namespace sb
