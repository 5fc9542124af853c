#pragma once
// CamearFollow: a camera that closes a share of the gap to its target's position plus an offset
// (world axes) every physics step, and keeps looking at the target. The share is per step, not
// per second.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Transform;
}

namespace game {

class CamearFollow : public sb::Component {
 public:
  static constexpr const char* kTypeName = "CamearFollow";
  static void describe(sb::TypeBuilder<CamearFollow>& t);

  sb::Ref<sb::Transform> target;  // the object followed
  float smoothSpeed = 0.125f;     // share of the gap closed per step, kept within 0..1
  glm::vec3 offset{0.0f};         // the wanted place relative to the target, world axes

  void fixedUpdate() override;
};

}  // namespace game
