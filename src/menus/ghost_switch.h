#pragma once
// GhostSwitch: the settings panel's GHOST row, beside the sound and music rows: whether a later
// run of a level races the ghost of its best run (gameplay/ghost_race.h). Writes stored::kGhost:
// 1 off, 2 on; never switched (0) counts as on. Its buttons show the setting as the sound and
// music rows do: the "on" button while it is on (pressing it switches off), the "off" one while
// it is off.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class GhostSwitch : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GhostSwitch";
  static void describe(sb::TypeBuilder<GhostSwitch>& t);

  sb::Ref<sb::Object> ghostOnButton;
  sb::Ref<sb::Object> ghostOffButton;

  void start() override;
  // Switches the ghost off (the "on" button) or on (the "off" button).
  void GhostOnButton();
  void GhostOffButton();

 private:
  void show(bool on);
};

}  // namespace game
