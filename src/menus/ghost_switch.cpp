/*
 * Reads the stored setting once at start to choose a button, and on each press swaps the two
 * buttons and stores the new value. show() gives the buttons opposite active flags.
 */
#include "menus/ghost_switch.h"

#include "menus/menu_helpers.h"
#include "platform/core/world.h"
#include "state/stored_keys.h"

namespace game {

void GhostSwitch::start() {
  // Only a stored 1 means off, so both 2 and a never written 0 show the "on" button.
  show(world().store().getInt(stored::kGhost) != 1);
}

void GhostSwitch::show(bool on) {
  setActive(ghostOnButton, on);
  setActive(ghostOffButton, !on);
}

void GhostSwitch::GhostOnButton() {
  show(false);
  world().store().setInt(stored::kGhost, 1);
}

void GhostSwitch::GhostOffButton() {
  show(true);
  world().store().setInt(stored::kGhost, 2);
}

void GhostSwitch::describe(sb::TypeBuilder<GhostSwitch>& t) {
  t.field("ghostOnButton", &GhostSwitch::ghostOnButton);
  t.field("ghostOffButton", &GhostSwitch::ghostOffButton);
  t.op("GhostOnButton", &GhostSwitch::GhostOnButton);
  t.op("GhostOffButton", &GhostSwitch::GhostOffButton);
}

}  // namespace game
