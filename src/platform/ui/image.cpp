/*
 * Registers the panel's fields by name for the type registry; UIModule::drawCanvasNode reads the
 * same fields when it draws the panel.
 */
#include "platform/ui/image.h"

#include "platform/core/type_registry.h"

namespace sb {

void Image::describe(TypeBuilder<Image>& t) {
  t.field("color", &Image::color);
  t.field("alpha", &Image::alpha);
  t.field("cornerRadius", &Image::cornerRadius);
  t.field("outlineColor", &Image::outlineColor);
  t.field("outlineAlpha", &Image::outlineAlpha);
  t.field("outlineWidth", &Image::outlineWidth);
  t.field("raycastTarget", &Image::raycastTarget);
}

}  // namespace sb
