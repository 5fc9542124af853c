#pragma once
// Rigidbody: makes its object, and the colliders on it and its children, one moving body.
//
// Who moves the object: while the body is dynamic (not kinematic) with gravity on, the physics
// owns the pose and writes it back after every step (ownsPose()); path followers and positioners
// leave such an object alone. Otherwise the object's transform drives the body (kinematic
// following): whatever poses the object, the body goes along and pushes dynamic bodies. Code
// that moves an owned object (or its parent) by its transform teleports the body there.
// A disabled Rigidbody counts as absent: its colliders turn static.
//
// Constraints freeze axes of a dynamic body, as bit flags: position x 2, y 4, z 8; rotation x 16,
// y 32, z 64 (80 = rotation about x and z; 112 = all rotation). Main thread only.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {

class PhysicsModule;
struct BodyState;  // the physics module's record of a registered body

class Rigidbody final : public Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void describe(TypeBuilder<Rigidbody>& t);

  enum Constraint : int32_t {
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezeAll = 126,
  };

  ~Rigidbody() override;

  // Mass in kilograms; must be above 0 (else logged and ignored). Default 1.
  float mass() const { return mass_; }
  void setMass(float mass);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return gravity_; }
  void setUseGravity(bool gravity);
  // Sum of Constraint flags, 0 to 126; other bits are logged and ignored.
  int32_t constraints() const { return constraints_; }
  void setConstraints(int32_t flags);

  // True while the physics owns the object's pose: dynamic and with gravity on.
  bool ownsPose() const { return !kinematic_ && gravity_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsModule;
  void changed();
  void leavePhysics();

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool gravity_ = true;
  int32_t constraints_ = 0;
  PhysicsModule* module_ = nullptr;  // set while registered; cleared by the module's destructor
  BodyState* state_ = nullptr;       // owned by the module
};

}  // namespace sb
