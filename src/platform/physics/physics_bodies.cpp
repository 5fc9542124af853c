// The physics module's rigid bodies: compound shapes, configuration, parking kinematic bodies
// out of Bullet's world, and writing simulated poses back (see physics_private.h).

#include "platform/physics/physics_private.h"

namespace sb {

// Bodies ----------------------------------------------------------------------------------------

void PhysicsModule::Impl::takeOut(BodyState& bs) {
  if (!bs.inWorld) return;
  if (!bs.parked) world.removeRigidBody(bs.body.get());
  if (bs.dynamic) --dynamicInWorld;
  bs.parked = false;
  bs.inWorld = false;
  bs.configDirty = true;
}

// Child poses relative to the body's object (position and rotation; scale is in the boxes).
static btTransform relativePose(const BodyState& bs, const ColliderState& cs) {
  const Transform& t = bs.object->transform();
  const glm::quat inv = glm::conjugate(glm::normalize(t.rotation()));
  return btTransform(toBt(inv * cs.box.rotation), toBt(inv * (cs.box.center - t.position())));
}

void PhysicsModule::Impl::rebuildCompound(BodyState& bs) {
  takeOut(bs);
  while (bs.compound.getNumChildShapes() > 0)
    bs.compound.removeChildShapeByIndex(bs.compound.getNumChildShapes() - 1);
  for (ColliderState* cs : bs.colliders) {
    cs->childIndex = -1;
    if (cs->trigger || !cs->shape) continue;
    cs->childIndex = bs.compound.getNumChildShapes();
    bs.compound.addChildShape(relativePose(bs, *cs), cs->shape.get());
  }
  bs.hasSolids = bs.compound.getNumChildShapes() > 0;
  bs.shapeDirty = false;
}

// A collider on a child object may move relative to its body (an animated part).
void PhysicsModule::Impl::updateChildPoses(BodyState& bs) {
  bool moved = false;
  for (ColliderState* cs : bs.colliders) {
    if (cs->childIndex < 0) continue;
    const btTransform rel = relativePose(bs, *cs);
    const btTransform& now = bs.compound.getChildTransform(cs->childIndex);
    if ((rel.getOrigin() - now.getOrigin()).length2() > 1e-10f ||
        (rel.getRotation() - now.getRotation()).length2() > 1e-10f) {
      bs.compound.updateChildTransform(cs->childIndex, rel, false);
      moved = true;
    }
  }
  if (moved) bs.compound.recalculateLocalAabb();
}

void PhysicsModule::Impl::configure(BodyState& bs) {
  takeOut(bs);
  const Rigidbody& r = *bs.rigidbody;
  btRigidBody& body = *bs.body;
  const bool wasDynamic = bs.dynamic;
  bs.dynamic = r.ownsPose();
  btCollisionShape* shape = bs.hasSolids ? static_cast<btCollisionShape*>(&bs.compound)
                                         : static_cast<btCollisionShape*>(&bs.placeholder);
  body.setCollisionShape(shape);
  if (bs.dynamic) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(r.mass(), inertia);
    body.setMassProps(r.mass(), inertia);
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    const int c = r.constraints();
    const btVector3 linear(c & Rigidbody::kFreezePositionX ? 0 : 1,
                           c & Rigidbody::kFreezePositionY ? 0 : 1,
                           c & Rigidbody::kFreezePositionZ ? 0 : 1);
    const btVector3 angular(c & Rigidbody::kFreezeRotationX ? 0 : 1,
                            c & Rigidbody::kFreezeRotationY ? 0 : 1,
                            c & Rigidbody::kFreezeRotationZ ? 0 : 1);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    // A body let go keeps the velocity it had while it was driven (a derailing train runs on),
    // except along frozen axes.
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  } else {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearFactor(btVector3(1, 1, 1));
    body.setAngularFactor(btVector3(1, 1, 1));
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
  body.updateInertiaTensor();
  if (!bs.dynamic || !wasDynamic || bs.object->transform().version() != bs.version) {
    const btTransform pose = poseOf(bs.object->transform());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    bs.motion.setWorldTransform(pose);
  }
  bs.parked = !bs.dynamic && kinematicsParked;
  if (!bs.parked)
    world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (bs.dynamic) {
    body.setGravity(toBt(gravity));
    ++dynamicInWorld;
  }
  bs.inWorld = true;
  bs.configDirty = false;
  bs.version = bs.object->transform().version();
}

void PhysicsModule::Impl::refreshBody(BodyState& bs) {
  if (bs.shapeDirty)
    rebuildCompound(bs);
  else
    updateChildPoses(bs);
  if (bs.configDirty || !bs.inWorld) configure(bs);
  const Transform& t = bs.object->transform();
  if (!bs.dynamic) {
    bs.motion.setWorldTransform(poseOf(t));  // Bullet derives the kinematic velocity from it
  } else if (t.version() != bs.version) {
    // Something else moved a body that physics owns: teleport it there.
    const btTransform pose = poseOf(t);
    bs.body->setWorldTransform(pose);
    bs.body->setInterpolationWorldTransform(pose);
    bs.body->activate(true);
    bs.version = t.version();
  }
}

// A kinematic body only ever pairs with dynamic bodies (wantsPair), so while there is none it has
// nothing to do in Bullet's world, yet there it cost a pose-to-box update and a broadphase move
// every step: with a driven train of eleven bodies, half the step. So kinematic bodies stay out
// of it (parked) until the first dynamic body arrives, and leave again with the last. Their
// velocity still has to be known when one is let go (a derailing train runs on), so the step
// keeps it for them as Bullet would (saveKinematicState).
void PhysicsModule::Impl::parkKinematics() {
  const bool park = dynamicInWorld == 0;
  if (park == kinematicsParked) return;
  kinematicsParked = park;
  for (auto& bs : bodies) {
    if (!bs->inWorld || bs->dynamic) continue;
    if (park)
      world.removeRigidBody(bs->body.get());
    else
      world.addRigidBody(bs->body.get(), btBroadphaseProxy::DefaultFilter,
                         btBroadphaseProxy::AllFilter);
    bs->parked = park;
  }
}

// Dynamic bodies' poses to their objects, parents before children (a parent's write moves its
// children, whose own write then wins).
void PhysicsModule::Impl::writeBack() {
  order.clear();
  for (auto& bs : bodies) {
    if (!bs->dynamic || !bs->inWorld || !bs->body->isActive()) continue;
    bs->depth = 0;
    for (const Object* p = bs->object->parent(); p; p = p->parent()) ++bs->depth;
    order.push_back(bs.get());
  }
  std::sort(order.begin(), order.end(),
            [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
  for (BodyState* bs : order) {
    const btTransform& pose = bs->body->getWorldTransform();
    Transform& t = bs->object->transform();
    t.setPosition(toGlm(pose.getOrigin()));
    t.setRotation(glm::normalize(toGlm(pose.getRotation())));
  }
  for (BodyState* bs : order) bs->version = bs->object->transform().version();
}

}  // namespace sb
