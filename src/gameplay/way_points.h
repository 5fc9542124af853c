#pragma once
// WayPoints: a scenery walker (a cart, a forklift) that travels from marker to marker. Every
// physics step it casts a look-ahead ray (from 0.3 above its position, along its forward axis
// plus directionX of its right axis, up to 100 units): a marker tagged "waypoint" turns it
// smoothly toward that marker as it drives on; anything else in the way holds it still; open
// space lets it drive straight on.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Transform;
}  // namespace sb

namespace game {

class WayPoints : public sb::Component {
 public:
  static constexpr const char* kTypeName = "WayPoints";
  static void describe(sb::TypeBuilder<WayPoints>& t);

  float speed = 0.0f;  // distance per second along the forward axis

 private:
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the last rotation toward a marker
  sb::Ref<sb::Transform> temp;                 // the last marker seen

 public:
  // Kept with the walker; no operation reads them.
  std::vector<sb::Ref<sb::Object>> signals;
  std::vector<sb::Ref<sb::Object>> forklift;
  std::vector<sb::Ref<sb::Object>> Controls;
  float directionX = 0.0f;  // sideways share of the ray's direction

 private:
  float inc = 0.3f;  // height of the ray's origin above the walker

 public:
  glm::vec3 fwd{0.0f};  // read by nothing
  int32_t nextSignal = 0;
  int32_t stop = 1;
  sb::Ref<sb::Object> HudCamera;
  sb::Ref<sb::Object> mainCamera;

  // The last marker seen, or null.
  sb::Transform* lastMarker() const { return temp.get(); }

  void fixedUpdate() override;
};

}  // namespace game
