/*
 * Checks and stores a body's settings and ties its registration with PhysicsModule to the
 * component's life. Setters store first and then call changed(), so the module reads the new
 * value. Disable, destroy and the destructor share leavePhysics(), which does nothing while
 * module_ is null.
 */
#include "platform/physics/rigidbody.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_module.h"

namespace sb {

Rigidbody::~Rigidbody() {
  leavePhysics();
}

void Rigidbody::setMass(float mass) {
  // Written as a negated test so that NaN is refused along with zero and negatives.
  if (!(mass > 0.0f)) {
    world().log().write("Rigidbody on \"" + object().name() + "\": mass " + std::to_string(mass) +
                        " must be above 0; keeping " + std::to_string(mass_));
    return;
  }
  mass_ = mass;
  changed();
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  changed();
}

void Rigidbody::setUseGravity(bool gravity) {
  if (gravity_ == gravity) return;
  gravity_ = gravity;
  changed();
}

void Rigidbody::setConstraints(int32_t flags) {
  // One stray bit rejects the whole value: 80 (16 + 64) passes, but 81 leaves bit 1 and keeps the
  // old flags.
  if ((flags & ~kFreezeAll) != 0) {
    world().log().write("Rigidbody on \"" + object().name() + "\": constraints " +
                        std::to_string(flags) +
                        " is not a sum of freeze flags (2, 4, 8, 16, 32, 64); keeping " +
                        std::to_string(constraints_));
    return;
  }
  constraints_ = flags;
  changed();
}

void Rigidbody::onEnable() {
  // Already registered, so a repeated enable must not add the body twice.
  if (module_) return;
  if (PhysicsModule* m = world().module<PhysicsModule>()) m->addBody(*this);
}

void Rigidbody::onDisable() {
  leavePhysics();
}
void Rigidbody::onDestroy() {
  leavePhysics();
}

void Rigidbody::changed() {
  // Before registration the new value is only stored.
  if (module_) module_->bodyChanged(*this);
}

void Rigidbody::leavePhysics() {
  if (module_) module_->removeBody(*this);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  t.property("mass", &Rigidbody::mass, &Rigidbody::setMass);
  t.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
  t.property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
  t.property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
}

}  // namespace sb
