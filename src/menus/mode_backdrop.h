#pragma once
// ModeBackdrop: a menu screen's 3D scene for the mode just played: the city's streets after a
// city level, the forest's trees after a forest level (stored::kCityMode). Both scenes are in the
// screen's file, inactive; the one for the mode is switched on as the screen starts.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class ModeBackdrop : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ModeBackdrop";
  static void describe(sb::TypeBuilder<ModeBackdrop>& t);

  sb::Ref<sb::Object> city;
  sb::Ref<sb::Object> forest;

  void awake() override;
};

}  // namespace game
