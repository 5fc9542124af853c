#pragma once
// TrainCamera: a fixed camera that turns to keep looking at a point of its target (an offset in
// the target's own axes). It never moves; it turns at `speed` × frame time of the remaining
// angle after every frame's updates.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Transform;
}

namespace game {

class TrainCamera : public sb::Component {
 public:
  static constexpr const char* kTypeName = "TrainCamera";
  static void describe(sb::TypeBuilder<TrainCamera>& t);

  sb::Ref<sb::Transform> target;  // the object looked at
  glm::vec3 offset{0.0f};         // aim point relative to the target, the target's own axes
  float speed = 1.0f;             // turning rate factor

 private:
  sb::Ref<sb::Transform> trs;  // this object's transform, taken when the component wakes

 public:
  void awake() override;
  void lateUpdate() override;
};

}  // namespace game
