/*
 * Rolls wheelsets and coupling rods by the distance their group travels. start() records the
 * children's rest poses, lateUpdate() turns each frame's displacement into a signed roll, and
 * pose() rebuilds the children from those rest poses and one shared angle, so no error builds up
 * pose by pose.
 */
#include "gameplay/wheel_spin.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/object.h"

namespace game {

namespace {

constexpr float kTurn = 6.28318530718f;
constexpr float kQuarter = kTurn / 4.0f;

}  // namespace

glm::vec3 WheelSpin::rodPlace(glm::vec3 rest, float turn) const {
  const float a = turn + (rest.x < 0.0f ? kQuarter : 0.0f);
  // At turn 0 a rod with x of 0 or more stands crankRadius above its rest place; one with negative
  // x stands crankRadius along +z.
  return rest + glm::vec3(0.0f, std::cos(a), std::sin(a)) * crankRadius;
}

void WheelSpin::roll(float metres) {
  if (radius <= 0.0f) return;
  angle_ = std::fmod(angle_ + metres / radius, kTurn);
  // fmod keeps the sign of its input: from angle 0, -0.25 m at radius 0.5 gives -0.5, lifted here
  // to about 5.78.
  if (angle_ < 0.0f) angle_ += kTurn;
  pose();
}

void WheelSpin::pose() {
  const size_t n = std::min(transform().childCount(), restTurns_.size() + restPlaces_.size());
  const size_t wheels = std::min(n, restTurns_.size());
  const glm::quat turn = glm::angleAxis(angle_, glm::vec3(1.0f, 0.0f, 0.0f));
  for (size_t i = 0; i < wheels; ++i) transform().child(i)->setLocalRotation(restTurns_[i] * turn);
  for (size_t i = wheels; i < n; ++i)
    transform().child(i)->setLocalPosition(rodPlace(restPlaces_[i - wheels], angle_));
}

void WheelSpin::start() {
  const size_t n = transform().childCount();
  // With 5 children and rods 2, children 0 to 2 are wheelsets. A negative count becomes 0 before
  // the cast, which would otherwise make it huge.
  const size_t rodCount = std::min(n, static_cast<size_t>(std::max(rods, 0)));
  restTurns_.clear();
  restPlaces_.clear();
  for (size_t i = 0; i < n - rodCount; ++i)
    restTurns_.push_back(transform().child(i)->localRotation());
  for (size_t i = n - rodCount; i < n; ++i)
    restPlaces_.push_back(transform().child(i)->localPosition());
  last_ = transform().position();
  started_ = true;
  pose();
}

void WheelSpin::lateUpdate() {
  if (!started_) return;
  const glm::vec3 at = transform().position();
  const glm::vec3 moved = at - last_;
  // Updated before the jump test, so a jump is dropped once and not measured again next frame.
  last_ = at;
  if (glm::length(moved) > maxStep) return;
  roll(glm::dot(moved, transform().forward()));
}

void WheelSpin::describe(sb::TypeBuilder<WheelSpin>& t) {
  t.field("radius", &WheelSpin::radius);
  t.field("crankRadius", &WheelSpin::crankRadius);
  t.field("rods", &WheelSpin::rods);
  t.field("maxStep", &WheelSpin::maxStep);
}

}  // namespace game
