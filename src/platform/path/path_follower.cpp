/*
 * Turns speed and frame time into a distance along the path and stores the result as a fraction,
 * from which distances are worked out again when asked for. update advances first and poses
 * second, so the object shows this frame's progress.
 */
#include "platform/path/path_follower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

void PathFollower::setFollowSpeed(float speed) {
  followSpeed_ = speed > 0.0f ? speed : 0.0f;  // also catches NaN
}

void PathFollower::setStartPosition(double fraction) {
  // std::clamp would let NaN through, so NaN becomes 0 first.
  startPosition_ = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  fraction_ = startPosition_;
  if (isActiveAndEnabled()) pose();
}

void PathFollower::setPath(Path* path) {
  path_ = path;
}

double PathFollower::distance() const {
  const Path* p = path_.get();
  return p ? p->distanceAt(fraction_) : 0.0;
}

void PathFollower::advanceFrame() {
  const uint64_t frame = world().frameCount();
  if (advancedFrame_ == frame) return;
  // Marked before the early returns, so a frame without a path or with zero speed also counts as
  // used up.
  advancedFrame_ = frame;
  const Path* p = path_.get();
  const float dt = world().deltaTime();
  if (!p || followSpeed_ <= 0.0f || dt <= 0.0f) return;
  const double len = p->length();
  if (len <= 0.0) return;
  // With fraction 0.5 on a 200-unit path, speed 10 and a 0.02 s frame, d is 100.2 and the new
  // fraction 0.501.
  const double d = fraction_ * len + static_cast<double>(followSpeed_) * dt;
  fraction_ = p->fractionAt(d);  // clamps at the end of an open path, wraps a closed one
}

void PathFollower::pose() {
  const Path* p = path_.get();
  if (!p || guard_.physicsOwns(object())) return;
  p->place(transform(), p->distanceAt(fraction_), &cursor_);
}

void PathFollower::onEnable() {
  // On the track from the moment it is switched on (before this frame's trigger checks).
  pose();
}

void PathFollower::update() {
  advanceFrame();
  pose();
}

void PathFollower::describe(TypeBuilder<PathFollower>& t) {
  t.field("path", &PathFollower::path_);
  t.property("followSpeed", &PathFollower::followSpeed, &PathFollower::setFollowSpeed);
  t.property("startPosition", &PathFollower::startPosition, &PathFollower::setStartPosition);
  t.op("SetFollowSpeed", &PathFollower::setFollowSpeed);
}

}  // namespace sb
