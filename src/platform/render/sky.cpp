/*
 * Registers the sky with the world's RenderModule on enable, if there is one, and removes it on
 * disable, destroy or destruction if module_ is set; nothing here writes module_, which
 * RenderModule reaches as a friend.
 */
#include "platform/render/sky.h"

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

Sky::~Sky() {
  if (module_) module_->remove(*this);
}

void Sky::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void Sky::onDisable() {
  if (module_) module_->remove(*this);
}

void Sky::onDestroy() {
  if (module_) module_->remove(*this);
}

void Sky::describe(TypeBuilder<Sky>& t) {
  t.field("skyTop", &Sky::skyTop);
  t.field("skyHorizon", &Sky::skyHorizon);
  t.field("fogStart", &Sky::fogStart);
  t.field("fogEnd", &Sky::fogEnd);
  t.field("clouds", &Sky::clouds);
}

}  // namespace sb
