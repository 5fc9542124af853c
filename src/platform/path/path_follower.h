#pragma once
// PathFollower: drives its object along a Path at a follow speed (the train engine).
//
// Each frame (while enabled and active) it advances by followSpeed x the scaled frame time and
// puts its object on the path, facing along it. On an open path it stops at the end (the speed
// stays as set); on a closed path it goes round. While the object's rigid body is dynamic with
// gravity on, physics owns the pose: the follower keeps counting distance but does not pose.
//
// Progress is kept as a fraction of the path, so assigning another path keeps the fraction, and
// a start position written before any path is assigned takes effect on the path given later.

#include <cstddef>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "platform/path/path.h"
#include "platform/path/pose_guard.h"

namespace sb {

class PathFollower : public Component {
 public:
  static constexpr const char* kTypeName = "PathFollower";

  // Distance per second along the path (path units). Negative or NaN is stored as 0.
  float followSpeed() const { return followSpeed_; }
  void setFollowSpeed(float speed);
  // The fraction (0..1) the follower was last put at; writing it moves the follower there at
  // once (clamped to 0..1) and poses the object when the follower is enabled.
  double startPosition() const { return startPosition_; }
  void setStartPosition(double fraction);

  Path* path() const { return path_.get(); }
  // Assigns the path to follow, keeping the current fraction; null stops the follower.
  void setPath(Path* path);

  // Progress along the current path: distance in path units (0 without a path) and fraction.
  double distance() const;
  double fraction() const { return fraction_; }

  // Advances by this frame's time once per frame, however often it is called: the follower's
  // own update and the couplings behind it share one step, whichever runs first.
  void advanceFrame();

  void onEnable() override;
  void update() override;
  static void describe(TypeBuilder<PathFollower>& t);

 private:
  void pose();

  Ref<Path> path_;
  float followSpeed_ = 0.0f;
  double startPosition_ = 0.0;
  double fraction_ = 0.0;
  uint64_t advancedFrame_ = 0;  // the world frame whose time is already counted
  PoseGuard guard_;
  size_t cursor_ = 0;  // table step of the last pose (see Spline::positionAt)
};

}  // namespace sb
