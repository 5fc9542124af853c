#pragma once
// SmoothFollow: a camera rig that rides with the chosen train. At start-up it takes the engine of
// the stored "Train" from the scene's GameManager and copies its rotation; after every frame's
// updates it sits at the engine's position plus `offset` (world axes), without smoothing.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
}

namespace game {

class SmoothFollow : public sb::Component {
 public:
  static constexpr const char* kTypeName = "SmoothFollow";
  static void describe(sb::TypeBuilder<SmoothFollow>& t);

  sb::Ref<sb::Object> player;  // the followed engine, chosen at start-up
  glm::vec3 offset{0.0f};      // position relative to the engine, world axes

  void start() override;
  void lateUpdate() override;
};

}  // namespace game
