#pragma once
// PathPositioner: pins its object at a fraction of a Path (a wagon), facing along the path.
//
// While enabled and active it poses its object every frame, and at once when its position is
// written; except while the object's rigid body is dynamic with gravity on (physics owns it).
// A Coupling on the same object writes the position every frame to keep the wagon in line.

#include <cstddef>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "platform/path/path.h"
#include "platform/path/pose_guard.h"

namespace sb {

class PathPositioner : public Component {
 public:
  static constexpr const char* kTypeName = "PathPositioner";

  // Fraction 0..1 along the path (clamped; wrapped on a closed path). Writing it poses the object
  // at once when the positioner is enabled.
  double position() const { return position_; }
  void setPosition(double fraction);
  Path* path() const { return path_.get(); }
  void setPath(Path* path);

  // Distance along the path of the pinned place (0 without a path).
  double distance() const;
  // Pins the object at `distance` along the path (stored as the position); a coupling's call.
  void setDistance(double distance);

  void onEnable() override;
  void update() override;
  static void describe(TypeBuilder<PathPositioner>& t);

 private:
  void pose();

  Ref<Path> path_;
  double position_ = 0.0;
  uint64_t posedFrame_ = 0;  // posed this frame with the current position already
  PoseGuard guard_;
  size_t cursor_ = 0;  // table step of the last pose (see Spline::positionAt)
};

}  // namespace sb
