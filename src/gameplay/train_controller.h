#pragma once
// TrainController: the component on each train engine. It reacts to the volumes the engine meets
// along the track, by the other object's tag: speed-restriction zones ("ReduceSpeed"), the stop
// point ("StopPoint"), wreck points ("Destroyed"), road vehicles ("TrafficCar") and the two
// volumes of a level crossing ("CrossingStopPoint", "CrossingStart"). Every ending stores
// "GameOver" = "LevelComplete" or "LevelFailed" and loads the result scene 2 s later. It also
// runs the wrong-turn walk through walk points (MoveTrain), one 4-second tween per point.
//
// The engine object carries a PathFollower, a Rigidbody, a trigger collider, and children 0 and
// 1 (crash objects, inactive until a derailment) and 2 (the camera mount). Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Collider;
class Object;
class PathFollower;
class Transform;
}  // namespace sb

namespace game {

class GameManager;

class TrainController : public sb::Component {
 public:
  static constexpr const char* kTypeName = "TrainController";
  static void describe(sb::TypeBuilder<TrainController>& t);
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kTextOff = "TextOff";
    static constexpr const char* kCrossingOff = "CrossingOff";
    static constexpr const char* kCrossingLightsOff = "CrossingLightsOff";
  };

  float speed = 0.0f;                      // read by nothing
  sb::Ref<GameManager> gameManagerScript;  // the scene's game manager
  bool isStart = false;                    // read by nothing
 private:
  friend class GameManager;
  bool isMoving = false;  // a walk tween is under way
 public:
  sb::Ref<sb::Object> reduceSpeedText;         // the speed warning; inactive in the scene
  int32_t tmpLen = 0;                          // read by nothing
  int32_t cnt = 0;                             // index into poi of the current walk point
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // read by nothing
  sb::Ref<sb::Transform> temp;                 // the walk point headed for
  sb::Ref<sb::Object> tmp;                     // read by nothing
  std::vector<sb::Ref<sb::Object>> poi;        // walk points in visiting order; only appended

  bool moving() const { return isMoving; }
  // The level has ended here: an outcome is stored and the result scene is on its way.
  bool levelEnded() const { return levelEnded_; }

  // One leg of the walk: on to the next walk point (entry cnt + 1 of poi) over 4 s, then again.
  // Entry 0 is never a target, because cnt is raised before it is used.
  void MoveTrain();
  // Hides the speed warning (timed call) once 2 s have passed since the train was last over the
  // limit inside a zone: the warning stays up while the train is too fast.
  void TextOff();
  // Starts the 2-second wait that loads the result scene "GameOver".
  void GameOver();
  // Ends a level that cannot end by itself (a train held at a wrong junction, a crossing run):
  // the controls go, "LevelFailed" is stored with `cause` (state/level_outcome.h) and the result
  // scene follows. Does nothing once the level has ended.
  void failWith(std::string_view cause);
  // The level crossing's timed steps: barriers down at 12 s, lights switched at 13 s.
  void CrossingOff();
  void CrossingLightsOff();

  void onTriggerEnter(sb::Collider& other) override;
  void onTriggerStay(sb::Collider& other) override;

 private:
  float followSpeed() const;
  void speedWarning();
  void stopPoint();
  void wreckPoint(sb::Object& point);
  void trafficCar(sb::Object& car);
  void crossingStopPoint(sb::Object& volume);
  void crossingStart(sb::Object& volume);
  void wreckEngine();
  static void wreckWagon(sb::Object& wagon);
  // Stores "LevelFailed" with its cause and starts the wait for the result scene.
  void fail(std::string_view cause);
  // The completed run's figures and stars (state/level_outcome.h), for the result screen.
  void storeRunFigures();
  // The game manager, or null with one log line naming `step`.
  GameManager* manager(const char* step);

  bool levelEnded_ = false;
  double lastOverSpeed_ = -1e9;  // game time of the last step over the limit in a zone
  double overLimitSeconds_ = 0;  // physics time spent over the limit inside zones
  int32_t crossingsMet_ = 0;     // crossing stop points reached
  int32_t crossingsWaited_ = 0;  // of those, not run while open to the road
};

}  // namespace game
