#pragma once
// Collider: the base of the shapes the physics knows (BoxCollider is the one the game uses).
//
// A collider takes part in the physics while it is enabled and its object is active in the
// hierarchy: it registers with the world's PhysicsModule when enabled and leaves it when disabled
// or destroyed. With a Rigidbody on its object or an ancestor it belongs to that body; otherwise
// it is static (the ground, buildings, trigger volumes along the track). Trigger calls pass the
// other object's Collider.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

class PhysicsModule;
class Rigidbody;
struct ColliderState;  // the physics module's record of a registered collider

class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports overlaps and never pushes anything.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);

  // The collider's box in its object's local space (before the object's scale): centre and full
  // size along each local axis.
  virtual void localBox(glm::vec3& center, glm::vec3& size) const = 0;

  // The body this collider belongs to as of the last physics step or ray cast, else nullptr.
  Rigidbody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  // Tells the physics that the shape changed; it is refreshed before the next step or ray cast.
  void shapeChanged();

 private:
  friend class PhysicsModule;
  void leavePhysics();

  bool trigger_ = false;
  PhysicsModule* module_ = nullptr;  // set while registered; cleared by the module's destructor
  ColliderState* state_ = nullptr;   // owned by the module
};

}  // namespace sb
