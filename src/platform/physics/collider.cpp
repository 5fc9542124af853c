/*
 * Passes registration, removal and shape changes on to the world's PhysicsModule, with module_ set
 * only while registered.
 */
#include "platform/physics/collider.h"

#include "platform/core/world.h"
#include "platform/physics/physics_module.h"

namespace sb {

Collider::~Collider() {
  leavePhysics();
}

void Collider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  return module_ ? module_->attachedRigidbody(*this) : nullptr;
}

void Collider::onEnable() {
  if (module_) return;
  // Without a module the collider stays unregistered until a module's first step scans for it.
  if (PhysicsModule* m = world().module<PhysicsModule>()) m->addCollider(*this);
}

void Collider::onDisable() {
  leavePhysics();
}
void Collider::onDestroy() {
  leavePhysics();
}

void Collider::shapeChanged() {
  if (module_) module_->colliderChanged(*this);
}

void Collider::leavePhysics() {
  // Removal clears module_, so repeated calls from disable, destroy and the destructor do nothing.
  if (module_) module_->removeCollider(*this);
}

}  // namespace sb
