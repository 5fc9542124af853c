/*
 * Shows the button of the tier in use and turns a press into the next tier, which pick() shows and
 * stores in one go. Tiers count from 0 to 2 here but from 1 to 3 in the store, so a stored 0 can
 * mean that nothing was chosen yet.
 */
#include "menus/graphics_switch.h"

#include "menus/menu_helpers.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"
#include "state/stored_keys.h"

namespace game {

void GraphicsSwitch::start() {
  const int32_t stored = world().store().getInt(stored::kGraphics);
  if (stored >= 1 && stored <= 3) {
    show(stored - 1);
  } else {
    // With no valid stored tier the row shows the renderer's own, or High in a world without a
    // render module; nothing is stored here.
    const auto* render = world().module<sb::RenderModule>();
    show(render ? static_cast<int>(render->quality()) : static_cast<int>(sb::QualityTier::High));
  }
}

void GraphicsSwitch::show(int tier) {
  setActive(lowButton, tier == 0);
  setActive(mediumButton, tier == 1);
  setActive(highButton, tier == 2);
}

void GraphicsSwitch::pick(int tier) {
  show(tier);
  world().store().setInt(stored::kGraphics, tier + 1);
  world().store().setInt(stored::kGraphicsPicked, 1);
}

// The argument is the tier to move to: Low passes 1, so Medium shows and 2 is stored.
void GraphicsSwitch::LowButton() {
  pick(1);
}

void GraphicsSwitch::MediumButton() {
  pick(2);
}

void GraphicsSwitch::HighButton() {
  pick(0);
}

void GraphicsSwitch::describe(sb::TypeBuilder<GraphicsSwitch>& t) {
  t.field("lowButton", &GraphicsSwitch::lowButton);
  t.field("mediumButton", &GraphicsSwitch::mediumButton);
  t.field("highButton", &GraphicsSwitch::highButton);
  t.op("LowButton", &GraphicsSwitch::LowButton);
  t.op("MediumButton", &GraphicsSwitch::MediumButton);
  t.op("HighButton", &GraphicsSwitch::HighButton);
}

}  // namespace game
