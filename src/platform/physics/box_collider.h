#pragma once
// BoxCollider: a box in its object's local space, scaled with the object.
//
// Placed in scene files (`center`, `size`, `isTrigger`), or added at run time with
// object.addComponent<BoxCollider>(): a box whose centre and size were never set is fitted, when
// it wakes, to the local bounds that the object's components report (its mesh), else a unit box.

#include <glm/vec3.hpp>

#include "platform/core/type_registry.h"
#include "platform/physics/collider.h"

namespace sb {

class BoxCollider final : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void describe(TypeBuilder<BoxCollider>& t);

  glm::vec3 center() const { return center_; }
  void setCenter(glm::vec3 center);
  glm::vec3 size() const { return size_; }
  // Full size along the local axes; every component must be 0 or more (else logged and ignored).
  void setSize(glm::vec3 size);

  void localBox(glm::vec3& center, glm::vec3& size) const override;
  void awake() override;

 private:
  // Fits centre and size to the first component of the object that reports local bounds.
  void fitToBounds();

  glm::vec3 center_{0.0f};
  glm::vec3 size_{1.0f};
  bool authored_ = false;  // centre or size was set (scene file or code): no fitting
};

}  // namespace sb
