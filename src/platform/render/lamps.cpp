/*
 * Enters the lamps in the world's RenderModule when they are enabled and takes them out on
 * disable, destroy or destruction. In a world without that module they stay unlisted, and the
 * check of module_ turns removal into a no-op.
 */
#include "platform/render/lamps.h"

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

Lamps::~Lamps() {
  if (module_) module_->remove(*this);
}

void Lamps::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void Lamps::onDisable() {
  if (module_) module_->remove(*this);
}

void Lamps::onDestroy() {
  if (module_) module_->remove(*this);
}

void Lamps::describe(TypeBuilder<Lamps>& t) {
  t.field("positions", &Lamps::positions);
  t.field("color", &Lamps::color);
  t.field("intensity", &Lamps::intensity);
  t.field("range", &Lamps::range);
  t.field("spotAngle", &Lamps::spotAngle);
  t.field("direction", &Lamps::direction);
}

}  // namespace sb
