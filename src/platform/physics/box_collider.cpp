/*
 * Keeps the box's centre and size, and calls shapeChanged() after each accepted change so that a
 * registered collider is measured again through localBox().
 */
#include "platform/physics/box_collider.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

void BoxCollider::setCenter(glm::vec3 center) {
  authored_ = true;
  center_ = center;
  shapeChanged();
}

void BoxCollider::setSize(glm::vec3 size) {
  // The negated test refuses NaN too; zero passes, giving a flat box.
  if (!(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f)) {
    world().log().write("BoxCollider on \"" + object().name() + "\": size (" +
                        std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                        std::to_string(size.z) + ") must not be negative; keeping the old size");
    return;
  }
  authored_ = true;
  size_ = size;
  shapeChanged();
}

void BoxCollider::localBox(glm::vec3& center, glm::vec3& size) const {
  center = center_;
  size = size_;
}

void BoxCollider::awake() {
  // Setting either value stops the fit, so a box given only a size keeps its centre at 0.
  if (!authored_) fitToBounds();
}

void BoxCollider::fitToBounds() {
  for (const auto& c : object().components()) {
    glm::vec3 min, max;
    if (c.get() != this && c->localBounds(min, max)) {
      // Bounds (-1, 0, -2) to (1, 3, 2) give centre (0, 1.5, 0) and size (2, 3, 4).
      center_ = (min + max) * 0.5f;
      size_ = max - min;
      shapeChanged();
      return;
    }
  }
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.property("center", &BoxCollider::center, &BoxCollider::setCenter);
  t.property("size", &BoxCollider::size, &BoxCollider::setSize);
  t.property<bool>("isTrigger", &BoxCollider::isTrigger, &BoxCollider::setTrigger);
}

}  // namespace sb
