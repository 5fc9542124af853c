#pragma once
// HandedLayout: the driving controls for either hand. With stored::kLeftHanded on, each of the
// `mirrored` elements swaps sides as the scene starts (anchor, pivot and position mirrored about
// the screen's middle): the speed lever goes to the right, the brake and the horn to the left,
// and what stood beside them follows. LEFT and RIGHT stay where their names say.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class HandedLayout : public sb::Component {
 public:
  static constexpr const char* kTypeName = "HandedLayout";
  static void describe(sb::TypeBuilder<HandedLayout>& t);

  std::vector<sb::Ref<sb::Object>> mirrored;

  void awake() override;
  // Whether the mirrored layout is in use.
  bool leftHanded() const { return leftHanded_; }

 private:
  bool leftHanded_ = false;
};

}  // namespace game
