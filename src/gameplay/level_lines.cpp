/*
 * Pairs every data field of the level record with a text name and holds no other logic.
 */
#include "gameplay/level_lines.h"

#include "platform/path/path.h"

namespace game {

// Each name is spelled exactly like its member, "isAccidenPoint" included. A field added to the
// header needs a line here to be registered too.
void LevelLines::describe(sb::TypeBuilder<LevelLines>& t) {
  t.field("line", &LevelLines::line);
  t.field("points", &LevelLines::points);
  t.field("currentPointsGroup", &LevelLines::currentPointsGroup);
  t.field("requiredRightTurn", &LevelLines::requiredRightTurn);
  t.field("requiredLeftTurn", &LevelLines::requiredLeftTurn);
  t.field("isAccidenPoint", &LevelLines::isAccidenPoint);
  t.field("rightAccidentCameraPoint", &LevelLines::rightAccidentCameraPoint);
  t.field("rightAccidentCameraPoint2", &LevelLines::rightAccidentCameraPoint2);
  t.field("leftAccidentCameraPoint", &LevelLines::leftAccidentCameraPoint);
  t.field("crossAccidentCameraPoint", &LevelLines::crossAccidentCameraPoint);
  t.field("trafficCars", &LevelLines::trafficCars);
  t.field("cross1", &LevelLines::cross1);
  t.field("cross2", &LevelLines::cross2);
  // TrainController switches these lamps: a crossing start lights road green, and one second after
  // the barriers are told to go down, road red and train green come on.
  t.field("cross1RedLight", &LevelLines::cross1RedLight);
  t.field("cross1GreenLight", &LevelLines::cross1GreenLight);
  t.field("cross2RedLight", &LevelLines::cross2RedLight);
  t.field("cross2GreenLight", &LevelLines::cross2GreenLight);
  t.field("train1RedLight", &LevelLines::train1RedLight);
  t.field("train1GreenLight", &LevelLines::train1GreenLight);
  t.field("train2RedLight", &LevelLines::train2RedLight);
  t.field("train2GreenLight", &LevelLines::train2GreenLight);
}

}  // namespace game
