#pragma once
// GraphicsSwitch: the settings panel's GRAPHICS row: the renderer's quality tier (LOW, MEDIUM,
// HIGH; platform/render/quality.h). One of its three buttons shows at a time, naming the tier in
// use; pressing it picks the next (LOW after HIGH). Writes stored::kGraphics (tier + 1) and
// stored::kGraphicsPicked = 1, which the renderer follows from its next frame on; until the player
// picks one, the row shows the tier the renderer chose from its frames' times.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class GraphicsSwitch : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GraphicsSwitch";
  static void describe(sb::TypeBuilder<GraphicsSwitch>& t);

  sb::Ref<sb::Object> lowButton;
  sb::Ref<sb::Object> mediumButton;
  sb::Ref<sb::Object> highButton;

  void start() override;
  // Picks the tier after the one shown.
  void LowButton();
  void MediumButton();
  void HighButton();

 private:
  void pick(int tier);  // 0 Low, 1 Medium, 2 High
  void show(int tier);
};

}  // namespace game
