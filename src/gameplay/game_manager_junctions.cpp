// GameManager's junction handlers: wrong turns (a walk off the route through a group of walk
// points, or a stop on the spot) and the fixed accident camera views.

#include <string>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/train_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "state/level_outcome.h"

namespace game {

namespace {

// Appends the walk points of a group in hierarchy order (depth first, the group first): every
// active object that carries a box collider. Inactive objects hide their children too.
void collectWalkPoints(sb::Object& o, std::vector<sb::Object*>& out) {
  if (!o.activeInHierarchy()) return;
  if (o.getComponent<sb::BoxCollider>()) out.push_back(&o);
  for (sb::Object* c : o.children()) collectWalkPoints(*c, out);
}

}  // namespace

void GameManager::StartMovTrainLeft(sb::Object* pointGroup) {
  LevelLines* level = currentLevel(Op::kStartMovTrainLeft);
  if (level)
    startWalk(Op::kStartMovTrainLeft, *level, level->requiredLeftTurn, isLeftBtnPressed,
              pointGroup);
}

void GameManager::StartMovTrainRight(sb::Object* pointGroup) {
  LevelLines* level = currentLevel(Op::kStartMovTrainRight);
  if (level)
    startWalk(Op::kStartMovTrainRight, *level, level->requiredRightTurn, isRightBtnPressed,
              pointGroup);
}

void GameManager::startWalk(std::string_view step, LevelLines& level, bool required,
                            bool buttonHeld, sb::Object* pointGroup) {
  if (!required || buttonHeld) return;
  noteMishap(outcome::kWrongTurn);
  takeControlsAway();
  sb::Object* e = engine(step);
  if (e)
    for (const auto& wagon : wagons())
      if (sb::Object* w = wagon.get()) {
        w->setParent(e, true);
        // Riding on the engine now: a positioner left on would keep pinning the wagon to the
        // main line (its coupling moves nothing without it) while the engine takes the branch.
        if (auto* positioner = w->getComponent<sb::PathPositioner>()) positioner->setEnabled(false);
      }
  // The walk's tween carries the engine now. A follower left on would still turn it along the
  // main line every frame, swinging the wagons riding on it off the branch.
  if (e)
    if (auto* follower = e->getComponent<sb::PathFollower>()) follower->setEnabled(false);
  level.currentPointsGroup = pointGroup;
  if (!e) return;
  auto* controller = e->getComponent<TrainController>();
  if (!controller) {
    warn(step, "engine \"" + e->name() + "\" has no TrainController");
    return;
  }
  std::vector<sb::Object*> walkPoints;
  if (sb::Object* group = level.currentPointsGroup.get()) collectWalkPoints(*group, walkPoints);
  for (sb::Object* point : walkPoints) {
    world().log().write("Working");
    controller->poi.emplace_back(point);
  }
  controller->MoveTrain();
}

// After a wrong turn nothing is left to drive: the controls go (the raised speed lever with
// them), so nothing on screen says the train could still be driven.
void GameManager::takeControlsAway() {
  if (sb::Object* controls = canvas.get()) controls->setActive(false);
}

void GameManager::LeftStops() {
  LevelLines* level = currentLevel(Op::kLeftStops);
  if (level)
    stopTrain(Op::kLeftStops, *level, level->requiredLeftTurn, isLeftBtnPressed,
              Op::kLeftAccidentCamera);
}

void GameManager::RightStops() {
  LevelLines* level = currentLevel(Op::kRightStops);
  if (level)
    stopTrain(Op::kRightStops, *level, level->requiredRightTurn, isRightBtnPressed,
              Op::kRightAccidentCamera);
}

void GameManager::RightStopsAgain() {
  LevelLines* level = currentLevel(Op::kRightStopsAgain);
  if (level)
    stopTrain(Op::kRightStopsAgain, *level, level->requiredRightTurn, isRightBtnPressed,
              Op::kRightAccidentCamera2);
}

void GameManager::stopTrain(std::string_view step, LevelLines& level, bool required,
                            bool buttonHeld, const char* cameraOp) {
  if (!required || buttonHeld) return;
  noteMishap(outcome::kWrongTurn);
  takeControlsAway();
  if (level.isAccidenPoint) invoke(cameraOp, 1.5f);
  sb::Object* e = engine(step);
  if (!e) return;
  e->setParent(nullptr, true);
  if (auto* follower = e->getComponent<sb::PathFollower>()) follower->setEnabled(false);
  if (auto* body = e->getComponent<sb::Rigidbody>()) {
    body->setKinematic(true);
    body->setConstraints(sb::Rigidbody::kFreezeRotationX | sb::Rigidbody::kFreezeRotationY |
                         sb::Rigidbody::kFreezeRotationZ);  // 112: position stays free
  }
  for (const auto& wagon : wagons())
    if (sb::Object* w = wagon.get())
      if (auto* positioner = w->getComponent<sb::PathPositioner>()) positioner->setEnabled(false);
}

void GameManager::LeftAccidentCamera() {
  LevelLines* level = currentLevel(Op::kLeftAccidentCamera);
  showAccidentView(Op::kLeftAccidentCamera, level,
                   level ? level->leftAccidentCameraPoint.get() : nullptr,
                   "leftAccidentCameraPoint");
}

void GameManager::RightAccidentCamera() {
  LevelLines* level = currentLevel(Op::kRightAccidentCamera);
  showAccidentView(Op::kRightAccidentCamera, level,
                   level ? level->rightAccidentCameraPoint.get() : nullptr,
                   "rightAccidentCameraPoint");
}

void GameManager::RightAccidentCamera2() {
  LevelLines* level = currentLevel(Op::kRightAccidentCamera2);
  showAccidentView(Op::kRightAccidentCamera2, level,
                   level ? level->rightAccidentCameraPoint2.get() : nullptr,
                   "rightAccidentCameraPoint2");
}

void GameManager::CrossAccidentCamera() {
  LevelLines* level = currentLevel(Op::kCrossAccidentCamera);
  showAccidentView(Op::kCrossAccidentCamera, level,
                   level ? level->crossAccidentCameraPoint.get() : nullptr,
                   "crossAccidentCameraPoint");
}

void GameManager::showAccidentView(std::string_view step, const LevelLines* level,
                                   sb::Object* point, std::string_view pointField) {
  sb::Object* camera = mainCamera.get();
  if (!camera) return;
  camera->setParent(nullptr, true);
  if (!point) {
    // A missing level is already logged; a level without this camera point is content to fix.
    if (level) warn(step, "the level has no " + std::string(pointField));
    return;
  }
  camera->transform().setPosition(point->transform().position());
  camera->transform().setRotation(point->transform().rotation());
}

}  // namespace game
