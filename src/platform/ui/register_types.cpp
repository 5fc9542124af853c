/*
 * Adds the eight UI component types to the registry passed in, one call per class; a new component
 * needs its own line here for this function to register it.
 */
#include "platform/ui/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace sb {

void registerUiTypes(Registry& registry) {
  registry.add<Canvas>();
  registry.add<UIRect>();
  registry.add<Image>();
  registry.add<Text>();
  registry.add<Button>();
  registry.add<HoldButton>();
  registry.add<Slider>();
  registry.add<KeyBinding>();
}

}  // namespace sb
