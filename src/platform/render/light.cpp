/*
 * Enters a light in the RenderModule's list and takes it out again. The module sets and clears
 * module_, so when disable, destroy and the destructor follow one another, later calls find null.
 */
#include "platform/render/light.h"

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

Light::~Light() {
  if (module_) module_->remove(*this);
}

void Light::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void Light::onDisable() {
  if (module_) module_->remove(*this);
}

void Light::onDestroy() {
  if (module_) module_->remove(*this);
}

void Light::describe(TypeBuilder<Light>& t) {
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("ambient", &Light::ambient);
}

}  // namespace sb
