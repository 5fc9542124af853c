/*
 * Marks the UI module's element list stale when a component wakes or is destroyed, doing nothing
 * in a world without that module.
 */
#include "platform/ui/ui_component.h"

#include "platform/core/world.h"
#include "platform/ui/ui_module.h"

namespace sb {

void UIComponent::awake() {
  if (auto* ui = world().module<UIModule>()) ui->markDirty();
}

void UIComponent::onDestroy() {
  if (auto* ui = world().module<UIModule>()) ui->markDirty();
}

}  // namespace sb
