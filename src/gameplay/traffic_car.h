#pragma once
// TrafficCar: a road vehicle at a level crossing. Disabled in the level until the crossing start
// enables it; then it waits `moveTime` seconds, drives along its own forward axis at `speed`, and
// switches itself off `offTime` seconds after it first moved. Every vehicle stands still once the
// train has hit one (GameManager::isTrainCollided). The object carries the tag "TrafficCar" and a
// collider the engine's trigger meets.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class GameManager;

class TrafficCar : public sb::Component {
 public:
  static constexpr const char* kTypeName = "TrafficCar";
  static void describe(sb::TypeBuilder<TrafficCar>& t);
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kStartMoving = "StartMoving";
    static constexpr const char* kOff = "Off";
  };

  float speed = 0.0f;     // distance per second along the vehicle's forward axis
  float moveTime = 0.0f;  // seconds from start-up to the first move

 private:
  bool isMove = false;  // driving

 public:
  float offTime = 0.0f;  // seconds after each moving frame at which the vehicle is switched off

  bool moving() const { return isMove; }

  // Starts driving (timed call).
  void StartMoving();
  // Stops and hides the vehicle (timed calls).
  void Off();

  void start() override;
  void update() override;

 private:
  sb::Ref<GameManager> manager_;  // the scene's game manager, found at start-up
};

}  // namespace game
