/*
 * Enters the camera in the world's RenderModule on enable and takes it out on disable, destroy or
 * destruction, whichever finds module_ set. Nothing here assigns module_.
 */
#include "platform/render/camera.h"

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

Camera::~Camera() {
  if (module_) module_->remove(*this);
}

void Camera::onEnable() {
  // In a world with no RenderModule the camera simply stays unregistered.
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void Camera::onDisable() {
  if (module_) module_->remove(*this);
}

void Camera::onDestroy() {
  if (module_) module_->remove(*this);
}

// Fields bind straight to members, with no setter to check values.
void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("near", &Camera::nearPlane);
  t.field("far", &Camera::farPlane);
  t.field("useSky", &Camera::useSky);
  t.field("skyTop", &Camera::skyTop);
  t.field("skyHorizon", &Camera::skyHorizon);
  t.field("clearColor", &Camera::clearColor);
  t.field("fogStart", &Camera::fogStart);
  t.field("fogEnd", &Camera::fogEnd);
}

}  // namespace sb
