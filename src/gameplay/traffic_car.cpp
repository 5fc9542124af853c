/*
 * Runs a vehicle through timed calls: start() schedules StartMoving, which lets update() move it
 * and schedule Off, and Off hides it.
 */
#include "gameplay/traffic_car.h"

#include <glm/vec3.hpp>

#include "gameplay/game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

void TrafficCar::start() {
  manager_ = world().findObjectOfType<GameManager>(true);
  invoke(Op::kStartMoving, moveTime);
}

void TrafficCar::update() {
  if (!isMove) return;
  // Looks again if start() found no manager; without one the vehicle still drives.
  if (!manager_) manager_ = world().findObjectOfType<GameManager>(true);
  // Leaving here also schedules no further Off call.
  if (const GameManager* gm = manager_.get(); gm && gm->isTrainCollided) return;
  transform().translateLocal(glm::vec3(0.0f, 0.0f, speed * world().deltaTime()));
  // One call per moving frame, none cancelled: the first switches the vehicle off.
  invoke(Op::kOff, offTime);
}

void TrafficCar::StartMoving() {
  isMove = true;
}

void TrafficCar::Off() {
  // If the object is activated again, it stays put until StartMoving runs.
  isMove = false;
  object().setActive(false);
}

void TrafficCar::describe(sb::TypeBuilder<TrafficCar>& t) {
  t.field("speed", &TrafficCar::speed);
  t.field("moveTime", &TrafficCar::moveTime);
  t.field("isMove", &TrafficCar::isMove);
  t.field("offTime", &TrafficCar::offTime);
  t.op(Op::kStartMoving, &TrafficCar::StartMoving);
  t.op(Op::kOff, &TrafficCar::Off);
}

}  // namespace game
