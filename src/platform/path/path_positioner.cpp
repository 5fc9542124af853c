/*
 * Holds an object at a stored fraction of a path. The setters pose the object at once when the
 * component is active, and update poses only if nothing has done so this frame.
 */
#include "platform/path/path_positioner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

void PathPositioner::setPosition(double fraction) {
  const Path* p = path_.get();
  if (std::isnan(fraction)) fraction = 0.0;
  // A closed path wraps the fraction by a round trip through distance; an open path, or none yet,
  // clamps it to 0..1.
  position_ = p && p->spline().closed() ? p->fractionAt(p->distanceAt(fraction))
                                        : std::clamp(fraction, 0.0, 1.0);
  if (isActiveAndEnabled()) pose();
}

void PathPositioner::setPath(Path* path) {
  if (path_.get() == path) return;
  path_ = path;
  if (isActiveAndEnabled()) pose();
}

double PathPositioner::distance() const {
  const Path* p = path_.get();
  return p ? p->distanceAt(position_) : 0.0;
}

void PathPositioner::setDistance(double distance) {
  const Path* p = path_.get();
  setPosition(p ? p->fractionAt(distance) : 0.0);
}

void PathPositioner::pose() {
  // Recorded even when the pose is then refused, so update does not try again in the same frame.
  posedFrame_ = world().frameCount();
  const Path* p = path_.get();
  if (!p || guard_.physicsOwns(object())) return;
  p->place(transform(), p->distanceAt(position_), &cursor_);
}

void PathPositioner::onEnable() {
  pose();
}

void PathPositioner::update() {
  // A coupling that already placed the wagon this frame leaves nothing to do.
  if (posedFrame_ != world().frameCount()) pose();
}

void PathPositioner::describe(TypeBuilder<PathPositioner>& t) {
  t.field("path", &PathPositioner::path_);
  t.property("position", &PathPositioner::position, &PathPositioner::setPosition);
}

}  // namespace sb
