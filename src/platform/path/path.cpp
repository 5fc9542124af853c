/*
 * Answers distance, fraction and pose queries on a spline that is rebuilt lazily. Setters only
 * mark it stale, and the next query that goes through spline() builds it once, however many
 * settings changed. The spline works in the object's local space: world points are brought in
 * through the inverse transform, and results go out through a world pose cached by transform
 * version. Distances and length are therefore local too, and scale in the transform does not
 * change them.
 */
#include "platform/path/path.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

namespace {

constexpr const char* kCatmullRom = "catmullRom";
constexpr const char* kBezier = "bezier";

}  // namespace

void Path::setPoints(std::vector<glm::vec3> points) {
  points_ = std::move(points);
  dirty_ = true;
}

std::string Path::mode() const {
  return mode_ == SplineMode::Bezier ? kBezier : kCatmullRom;
}

void Path::setMode(std::string mode) {
  if (mode == kCatmullRom) {
    mode_ = SplineMode::CatmullRom;
  } else if (mode == kBezier) {
    mode_ = SplineMode::Bezier;
  } else {
    // An unknown mode returns without marking the spline stale, since nothing changed.
    world().log().write("Path '" + object().name() + "': unknown mode \"" + mode +
                        "\" (catmullRom or bezier); keeping " + this->mode());
    return;
  }
  dirty_ = true;
}

void Path::setClosed(bool closed) {
  closed_ = closed;
  dirty_ = true;
}

void Path::setSampleSpacing(float spacing) {
  // NaN is caught first because std::clamp would let it through.
  sampleSpacing_ = std::isnan(spacing) ? 0.5f : std::clamp(spacing, 0.01f, 50.0f);
  dirty_ = true;
}

void Path::ensureBuilt() const {
  if (!dirty_) return;
  // Cleared before the build, so points that fail to build are logged once and not again on every
  // query until a setter marks the path stale.
  dirty_ = false;
  const std::string problem = spline_.build(points_, mode_, closed_, sampleSpacing_);
  if (!problem.empty()) world().log().write("Path '" + object().name() + "': " + problem);
}

const Spline& Path::spline() const {
  ensureBuilt();
  return spline_;
}

void Path::awake() {
  ensureBuilt();
}

double Path::length() const {
  return spline().length();
}

double Path::distanceAt(double fraction) const {
  const Spline& s = spline();
  if (std::isnan(fraction)) return 0.0;
  // On a closed path the fraction may run past a lap: with length 40, 1.25 gives 50, where an open
  // path gives 40.
  if (!s.closed()) fraction = std::clamp(fraction, 0.0, 1.0);
  return fraction * s.length();
}

double Path::fractionAt(double distance) const {
  // length() also brings the spline up to date, which lets the lines below read spline_ directly.
  const double len = length();
  if (len <= 0.0 || std::isnan(distance)) return 0.0;
  if (spline_.closed()) {
    // fmod keeps the sign of the distance, so negative results are shifted up: on a loop of 40,
    // -10 gives -0.25 and then 0.75.
    const double f = std::fmod(distance / len, 1.0);
    return f < 0.0 ? f + 1.0 : f;
  }
  return std::clamp(distance / len, 0.0, 1.0);
}

void Path::refreshPose() const {
  const Transform& own = transform();
  // An unchanged version means the cached matrix and rotation still hold, so repeated queries skip
  // fetching them.
  if (own.version() == poseVersion_) return;
  poseVersion_ = own.version();
  toWorld_ = own.localToWorld();
  worldRotation_ = own.rotation();
}

glm::vec3 Path::positionAtDistance(double distance) const {
  const glm::vec3 local = spline().positionAt(distance);
  refreshPose();
  return glm::vec3(toWorld_ * glm::vec4(local, 1.0f));
}

glm::vec3 Path::tangentAtDistance(double distance) const {
  refreshPose();
  return glm::normalize(worldRotation_ * spline().tangentAt(distance));
}

glm::vec3 Path::upAt(double fraction) const {
  (void)fraction;
  return glm::vec3(0.0f, 1.0f, 0.0f);
}

// The 0.9999 limit switches the up reference within about 0.8 degrees of vertical, where the usual
// up would be almost parallel to the direction.
glm::quat Path::rotationAtDistance(double distance) const {
  const glm::vec3 dir = tangentAtDistance(distance);
  // Straight up or down has no heading of its own; keep +Z as the reference then.
  const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::quatLookAtLH(dir, up);
}

double Path::nearestFraction(glm::vec3 world) const {
  const glm::vec3 local = glm::vec3(glm::inverse(transform().localToWorld()) * glm::vec4(world, 1));
  return fractionAt(spline().nearestDistance(local));
}

double Path::nearestFraction(glm::vec3 world, double hintFraction, double window) const {
  const glm::vec3 local = glm::vec3(glm::inverse(transform().localToWorld()) * glm::vec4(world, 1));
  // Only the hint is converted from a fraction to a distance; the window is passed on unchanged.
  return fractionAt(spline().nearestDistance(local, distanceAt(hintFraction), window));
}

void Path::place(Transform& target, double distance, size_t* cursor) const {
  const Spline& s = spline();
  // With no spline to stand on, the target keeps its current position and rotation.
  if (s.empty()) return;
  glm::vec3 local, localDir;
  s.frameAt(distance, local, localDir, cursor);
  refreshPose();
  const glm::vec3 pos = glm::vec3(toWorld_ * glm::vec4(local, 1.0f));
  const glm::vec3 dir = glm::normalize(worldRotation_ * localDir);
  const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  target.setPosition(pos);
  target.setRotation(glm::quatLookAtLH(dir, up));
}

void Path::describe(TypeBuilder<Path>& t) {
  // "points" is a plain field; registerPathTypes marks the table stale after a registry write.
  t.field("points", &Path::points_);
  // These go through their setters, so a registry write is checked and marks the spline stale by
  // itself.
  t.property("mode", &Path::mode, &Path::setMode);
  t.property("closed", &Path::closed, &Path::setClosed);
  t.property("sampleSpacing", &Path::sampleSpacing, &Path::setSampleSpacing);
}

}  // namespace sb
