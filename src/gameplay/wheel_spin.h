#pragma once
// WheelSpin: turns a car's wheels as it rolls. It sits on a group object of the car (an engine or
// a wagon), whose children are the wheelsets: each turns about its own X axis (the axle) by the
// distance the group has moved along its forward axis divided by `radius`, so the tread neither
// slips nor skids at any speed, backwards included. The last `rods` children are coupling rods:
// they keep their attitude while their place circles the axle line with the crank pins, at
// `crankRadius` from their rest place (where the pins would sit on the axles); the rods left of
// the car's centre lead those on the right by a quarter turn, as a real engine's cranks do.
// A jump of more than `maxStep` metres in one frame (the train put at its start) turns nothing.
// Writes only its children's local poses; no allocation after start(). Main thread only.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace game {

class WheelSpin : public sb::Component {
 public:
  static constexpr const char* kTypeName = "WheelSpin";
  static void describe(sb::TypeBuilder<WheelSpin>& t);

  float radius = 0.5f;       // the wheels' rolling radius, metres
  float crankRadius = 0.0f;  // the crank pins' distance from the axle, metres
  int32_t rods = 0;          // the last `rods` children are coupling rods
  float maxStep = 5.0f;      // metres in one frame beyond which the move is a jump, not a roll

  // The wheels' turn, radians in [0, 2 pi): 0 with every child at rest.
  float angle() const { return angle_; }
  // Turns the wheels as a roll of `metres` forward (negative: backward) would.
  void roll(float metres);
  // Where a rod resting at `rest` stands with the wheels turned by `turn` radians.
  glm::vec3 rodPlace(glm::vec3 rest, float turn) const;

  void start() override;
  void lateUpdate() override;

 private:
  void pose();

  std::vector<glm::quat> restTurns_;   // the wheelsets' local rotations at rest
  std::vector<glm::vec3> restPlaces_;  // the rods' local positions at rest
  glm::vec3 last_{0.0f};
  float angle_ = 0.0f;
  bool started_ = false;
};

}  // namespace game
