/*
 * Enters the camera in the world's RenderModule while it is enabled, works out the angle it draws
 * with and names its fields for scene files. Disabling, destroying and destruction all go through
 * module_, so a camera that no module holds leaves quietly.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

Camera::~Camera() {
  if (module_) module_->remove(*this);
}

void Camera::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void Camera::onDisable() {
  if (module_) module_->remove(*this);
}

void Camera::onDestroy() {
  if (module_) module_->remove(*this);
}

float Camera::verticalFieldOfView(float aspect) const {
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  if (keepWidthBelow <= 0.0f || aspect <= 0.0f || aspect >= keepWidthBelow) return fov;
  // Tangent times aspect is half the picture's width, and this holds it fixed: 60 degrees with
  // keepWidthBelow 1.6 at aspect 0.8 gives 0.577 x 2 = 1.155, about 98 degrees.
  const float halfTan = std::tan(fov * 0.5f * 3.14159265f / 180.0f) * keepWidthBelow / aspect;
  return std::clamp(2.0f * std::atan(halfTan) * 180.0f / 3.14159265f, 1.0f, 179.0f);
}

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("keepWidthBelow", &Camera::keepWidthBelow);
  t.field("near", &Camera::nearPlane);
  t.field("far", &Camera::farPlane);
  t.field("useSky", &Camera::useSky);
  t.field("skyTop", &Camera::skyTop);
  t.field("skyHorizon", &Camera::skyHorizon);
  t.field("clearColor", &Camera::clearColor);
  t.field("fogStart", &Camera::fogStart);
  t.field("fogEnd", &Camera::fogEnd);
  t.field("clouds", &Camera::clouds);
}

}  // namespace sb
