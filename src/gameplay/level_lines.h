#pragma once
// LevelLines: the per-level data record on each level object: the level's track path, its
// junction rules, the fixed camera points of the accident views and the objects of its level
// crossing. Filled in by the level file; it has no behaviour of its own. GameManager,
// TrainController and the junction handlers read it through GameManager::currentLevel().

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Path;
}  // namespace sb

namespace game {

class LevelLines : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LevelLines";
  static void describe(sb::TypeBuilder<LevelLines>& t);

  sb::Ref<sb::Path> line;                   // the level's route, given to the engine
  std::vector<sb::Ref<sb::Object>> points;  // kept with the level; nothing reads it
  sb::Ref<sb::Object> currentPointsGroup;   // the walk-point group last handed to a wrong turn
  bool requiredRightTurn = false;           // the right-junction handlers act
  bool requiredLeftTurn = false;            // the left-junction handlers act
  bool isAccidenPoint = false;              // a stop at a junction cuts to an accident view
  sb::Ref<sb::Object> rightAccidentCameraPoint;
  sb::Ref<sb::Object> rightAccidentCameraPoint2;
  sb::Ref<sb::Object> leftAccidentCameraPoint;
  sb::Ref<sb::Object> crossAccidentCameraPoint;
  std::vector<sb::Ref<sb::Object>> trafficCars;  // road vehicles, each with a TrafficCar
  sb::Ref<sb::Object> cross1;                    // barriers, each with an Animator ("IsDown")
  sb::Ref<sb::Object> cross2;
  sb::Ref<sb::Object> cross1RedLight;  // road lamps
  sb::Ref<sb::Object> cross1GreenLight;
  sb::Ref<sb::Object> cross2RedLight;
  sb::Ref<sb::Object> cross2GreenLight;
  sb::Ref<sb::Object> train1RedLight;  // railway signals
  sb::Ref<sb::Object> train1GreenLight;
  sb::Ref<sb::Object> train2RedLight;
  sb::Ref<sb::Object> train2GreenLight;
};

}  // namespace game
