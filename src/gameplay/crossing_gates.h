#pragma once
// CrossingGates: lifts a level crossing's barriers again once the whole train has cleared the
// road. It sits at the crossing's centre, facing the way the train runs; once the barriers are
// down (their Animators' "IsDown" set by the train's crossing sequence), it waits until the last
// wagon (the engine of a train without wagons) is `clearance` metres beyond the centre, then
// sets "IsDown" false on every barrier, once. A car's centre `clearance` beyond the centre puts
// its rear end past the road: half the longest car plus half the road's width and a margin.
// Reads the train through `gameManager` (the stored train's wagons). Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace game {

class GameManager;

class CrossingGates : public sb::Component {
 public:
  static constexpr const char* kTypeName = "CrossingGates";
  static void describe(sb::TypeBuilder<CrossingGates>& t);

  sb::Ref<GameManager> gameManager;
  std::vector<sb::Ref<sb::Object>> barriers;  // each with an Animator ("IsDown")
  float clearance = 12.0f;                    // metres beyond the centre, along the track

  // True once every barrier is down and none has been lifted by this component.
  bool closed() const;
  // How far `position` lies beyond the crossing's centre along the track, metres.
  float beyond(const sb::Object& car) const;
  // True once the barriers have been lifted behind the train.
  bool lifted() const { return lifted_; }

  void update() override;

 private:
  const sb::Object* lastCar() const;

  bool lifted_ = false;
};

}  // namespace game
