/*
 * Waits for closed barriers, measures how far the last car is past the centre, and lifts them all
 * once that reaches `clearance`.
 */
#include "gameplay/crossing_gates.h"

#include <glm/geometric.hpp>

#include "gameplay/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"

namespace game {

namespace {

constexpr const char* kIsDown = "IsDown";

sb::Animator* animatorOf(const sb::Ref<sb::Object>& barrier) {
  sb::Object* b = barrier.get();
  return b ? b->getComponent<sb::Animator>() : nullptr;
}

}  // namespace

bool CrossingGates::closed() const {
  // An empty list would otherwise pass the loop and count as closed; after the lift this test ends
  // update()'s work for good.
  if (lifted_ || barriers.empty()) return false;
  for (const auto& b : barriers) {
    const sb::Animator* a = animatorOf(b);
    if (!a || !a->getBool(kIsDown)) return false;
  }
  return true;
}

float CrossingGates::beyond(const sb::Object& car) const {
  const sb::Transform& self = transform();
  glm::vec3 ahead = self.forward();
  ahead.y = 0.0f;
  const float len = glm::length(ahead);
  // Facing straight up or down leaves no direction to measure along and nothing to divide by.
  if (len < 1e-6f) return 0.0f;
  glm::vec3 d = car.transform().position() - self.position();
  d.y = 0.0f;
  // Sideways offset drops out: 15 m ahead and 3 m aside gives 15. A car still short of the centre
  // gives a negative number.
  return glm::dot(d, ahead / len);
}

const sb::Object* CrossingGates::lastCar() const {
  GameManager* gm = gameManager.get();
  if (!gm) return nullptr;
  const auto& wagons = gm->wagons();
  // From the rear, past empty references.
  for (auto it = wagons.rbegin(); it != wagons.rend(); ++it)
    if (const sb::Object* w = it->get()) return w;
  return gm->engine("CrossingGates");
}

void CrossingGates::update() {
  if (!closed()) return;
  const sb::Object* last = lastCar();
  if (!last || beyond(*last) < clearance) return;
  lifted_ = true;
  for (const auto& b : barriers)
    if (sb::Animator* a = animatorOf(b)) a->setBool(kIsDown, false);
}

void CrossingGates::describe(sb::TypeBuilder<CrossingGates>& t) {
  t.field("gameManager", &CrossingGates::gameManager);
  t.field("barriers", &CrossingGates::barriers);
  t.field("clearance", &CrossingGates::clearance);
}

}  // namespace game
