#pragma once
// PoseGuard: tells a path follower or positioner whether physics owns its object's pose, which is
// the case while the object's rigid body is dynamic (not kinematic) with gravity on: a derailed
// engine or wagon falls under physics and the track lets go of it.
//
// The body is found by its registered type name "Rigidbody" and read through its registered
// fields `isKinematic` and `useGravity`, so the path module needs no physics headers. The lookup
// is cached per object and redone only when the object gains components (a wagon gets its rigid
// body at run time when it derails). Never allocates after the first scan.

#include <cstddef>

namespace sb {

class Object;
class Component;
struct FieldInfo;

class PoseGuard {
 public:
  // True while `object` carries a rigid body that is dynamic with gravity on.
  bool physicsOwns(const Object& object);

 private:
  void scan(const Object& object);

  const Object* scannedObject_ = nullptr;
  size_t scannedCount_ = 0;
  const Component* body_ = nullptr;
  const FieldInfo* isKinematic_ = nullptr;
  const FieldInfo* useGravity_ = nullptr;
};

}  // namespace sb
