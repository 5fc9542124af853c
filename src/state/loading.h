#pragma once
// Loading: notes the build index of the scene it starts in. Nothing reads it; it sits on loading
// screens as a marker of where the player is.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace game {

class Loading : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Loading";
  static void describe(sb::TypeBuilder<Loading>& t);

  // The build index recorded at start-up (-1 before it starts).
  int32_t recordedSceneIndex() const { return sceneIndex; }

  void start() override;

 private:
  int32_t sceneIndex = -1;
};

}  // namespace game
