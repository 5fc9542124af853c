#include "gameplay/train_controller.h"

#include <cmath>
#include <string>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/traffic_car.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_module.h"
#include "state/build_list.h"
#include "state/level_outcome.h"
#include "state/level_reward.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr float kWalkLegSeconds = 4.0f;
constexpr float kSpeedLimit = rules::kSpeedZoneLimit;  // above it: speed warning, failed stop
constexpr float kCrossingLimit = 3.0f;                 // above it an open crossing is run
constexpr float kCrossingCloses = rules::kCrossingWaitSeconds;  // crossing start to barriers down
constexpr float kWarningLingers = 2.0f;  // the speed warning stays this long after the last excess
constexpr double kTimeSlack = 1e-4;      // timed calls fall due within this of their time
constexpr float kKmhPerUnit = rules::kKmhPerMetrePerSecond;  // path units are metres

void setActive(const sb::Ref<sb::Object>& o, bool active) {
  if (sb::Object* p = o.get()) p->setActive(active);
}

}  // namespace

// --- Tween walk ------------------------------------------------------------------------------

void TrainController::MoveTrain() {
  ++cnt;
  // A walk point destroyed since it was listed is passed over.
  while (cnt >= 0 && static_cast<size_t>(cnt) < poi.size() && !poi[static_cast<size_t>(cnt)]) ++cnt;
  if (cnt < 0 || static_cast<size_t>(cnt) >= poi.size()) {
    isMoving = false;
    return;
  }
  sb::Object& target = *poi[static_cast<size_t>(cnt)];
  temp = &target.transform();
  isMoving = true;
  auto* tweens = world().module<sb::TweenModule>();
  if (!tweens) {
    world().log().write("TrainController: no TweenModule; the walk cannot move");
    isMoving = false;
    return;
  }
  // The engine's local position heads for a world position: the train root sits at the origin.
  sb::Ref<TrainController> self(this);
  tweens->moveLocal(object(), target.transform().position(), kWalkLegSeconds, [self] {
    if (TrainController* c = self.get()) c->MoveTrain();
  });
}

// --- Trigger rules ---------------------------------------------------------------------------

void TrainController::onTriggerEnter(sb::Collider& other) {
  sb::Object& o = other.object();
  // Independent tests in this order; an object carries one tag.
  if (o.compareTag("ReduceSpeed")) speedWarning();
  if (o.compareTag("StopPoint")) stopPoint();
  if (o.compareTag("Destroyed")) wreckPoint(o);
  if (o.compareTag("TrafficCar")) trafficCar(o);
  if (o.compareTag("CrossingStopPoint")) crossingStopPoint(o);
  if (o.compareTag("CrossingStart")) crossingStart(o);
}

void TrainController::onTriggerStay(sb::Collider& other) {
  if (other.object().compareTag("ReduceSpeed")) speedWarning();
}

float TrainController::followSpeed() const {
  const auto* f = object().getComponent<sb::PathFollower>();
  return f ? f->followSpeed() : 0.0f;
}

GameManager* TrainController::manager(const char* step) {
  GameManager* gm = gameManagerScript.get();
  if (!gm) world().log().write(std::string("TrainController ") + step + ": no gameManagerScript");
  return gm;
}

void TrainController::speedWarning() {
  if (followSpeed() <= kSpeedLimit) return;
  lastOverSpeed_ = world().time();
  overLimitSeconds_ += world().deltaTime();
  setActive(reduceSpeedText, true);
  invoke(Op::kTextOff, kWarningLingers);
}

void TrainController::TextOff() {
  // Every over-speed step schedules one of these; only the one 2 s after the last of them hides
  // the warning. The earlier ones would switch it off while the train is still too fast (they
  // run after the physics step that showed it again, in the same frame).
  if (world().time() < lastOverSpeed_ + kWarningLingers - kTimeSlack) return;
  setActive(reduceSpeedText, false);
}

void TrainController::stopPoint() {
  if (GameManager* gm = manager("StopPoint")) setActive(gm->canvas, false);
  if (followSpeed() > kSpeedLimit) {
    world().store().setString(stored::kGameOver, stored::kLevelFailed);  // the train runs on
    world().store().setString(stored::kFailCause, std::string(outcome::kTooFast));
  } else {
    world().store().setString(stored::kGameOver, stored::kLevelComplete);
    markRewardDue(world().store());
    world().store().setString(stored::kFailCause, "");
    storeRunFigures();
    if (auto* f = object().getComponent<sb::PathFollower>()) f->setEnabled(false);
    if (auto* body = object().getComponent<sb::Rigidbody>()) body->setKinematic(true);
  }
  GameOver();
}

void TrainController::storeRunFigures() {
  outcome::RunFigures run;
  run.stopKmh = static_cast<int32_t>(std::lround(followSpeed() * kKmhPerUnit));
  run.overLimitTenths = static_cast<int32_t>(std::lround(overLimitSeconds_ * 10.0));
  run.crossings = crossingsMet_;
  run.crossingsWaited = crossingsWaited_;
  sb::Store& store = world().store();
  store.setInt(stored::kLastStopKmh, run.stopKmh);
  store.setInt(stored::kLastOverLimitTenths, run.overLimitTenths);
  store.setInt(stored::kLastCrossings, run.crossings);
  store.setInt(stored::kLastCrossingsWaited, run.crossingsWaited);
  store.setInt(stored::kLastStars, outcome::starsFor(run));
}

void TrainController::wreckPoint(sb::Object& point) {
  point.setActive(false);
  if (auto* tweens = world().module<sb::TweenModule>()) tweens->cancelAll();
  isMoving = false;
  wreckEngine();
  // Followers, parents and the wagons' positioners are left as they are.
  if (GameManager* gm = manager("Destroyed"))
    for (const auto& wagon : gm->wagons())
      if (sb::Object* w = wagon.get()) wreckWagon(*w);
  fail(outcome::kWrongTurn);  // wreck points lie only at the ends of wrong branches
}

void TrainController::trafficCar(sb::Object& car) {
  GameManager* gm = manager("TrafficCar");
  if (gm) gm->isTrainCollided = true;
  car.setActive(false);
  if (auto* f = object().getComponent<sb::PathFollower>()) f->setEnabled(false);
  wreckEngine();
  object().setParent(nullptr, true);
  if (gm)
    for (const auto& wagon : gm->wagons()) {
      sb::Object* w = wagon.get();
      if (!w) continue;
      w->setParent(&object(), true);
      if (auto* p = w->getComponent<sb::PathPositioner>()) p->setEnabled(false);
      wreckWagon(*w);
    }
  fail(outcome::kHitCar);
}

void TrainController::crossingStopPoint(sb::Object& volume) {
  GameManager* gm = manager("CrossingStopPoint");
  if (!gm) return;
  ++crossingsMet_;
  if (followSpeed() <= kCrossingLimit || gm->isCrossed) {
    ++crossingsWaited_;  // slow enough, or the barriers were already down
    return;
  }
  setActive(gm->canvas, false);
  volume.setActive(false);
  gm->CrossAccidentCamera();
  // The level fails for it a moment later (LevelWatch), once any impact has been seen.
  gm->noteMishap(outcome::kRanCrossing);
}

void TrainController::wreckEngine() {
  if (auto* body = object().getComponent<sb::Rigidbody>()) {
    body->setKinematic(false);
    body->setUseGravity(true);
    // 80: no tipping over about X or Z; position and heading are free.
    body->setConstraints(sb::Rigidbody::kFreezeRotationX | sb::Rigidbody::kFreezeRotationZ);
  }
  if (sb::Object* c = object().child(0)) c->setActive(true);
  if (sb::Object* c = object().child(1)) c->setActive(true);
}

void TrainController::wreckWagon(sb::Object& wagon) {
  wagon.addComponent<sb::BoxCollider>();
  wagon.addComponent<sb::Rigidbody>();
  if (sb::Object* c = wagon.child(0)) c->setActive(true);
}

void TrainController::fail(std::string_view cause) {
  world().store().setString(stored::kGameOver, stored::kLevelFailed);
  world().store().setString(stored::kFailCause, std::string(cause));
  GameOver();
}

void TrainController::failWith(std::string_view cause) {
  if (levelEnded_) return;
  if (GameManager* gm = manager("failWith")) setActive(gm->canvas, false);
  fail(cause);
}

void TrainController::GameOver() {
  levelEnded_ = true;
  startRoutine(2.0f, [this] { world().loadScene(scene::kNames[scene::kGameOver]); });
}

// --- Level crossing --------------------------------------------------------------------------

void TrainController::crossingStart(sb::Object& volume) {
  volume.setActive(false);  // the sequence starts once per volume
  GameManager* gm = manager("CrossingStart");
  LevelLines* level = gm ? gm->currentLevel("CrossingStart") : nullptr;
  if (level) {
    for (size_t i = 0; i < level->trafficCars.size(); ++i)
      if (sb::Object* car = level->trafficCars[i].get())
        if (auto* traffic = car->getComponent<TrafficCar>()) traffic->setEnabled(true);
    for (const auto* barrier : {&level->cross1, &level->cross2})
      if (sb::Object* b = barrier->get())
        if (auto* anim = b->getComponent<sb::Animator>()) anim->setEnabled(true);
    setActive(level->cross1RedLight, false);
    setActive(level->cross2RedLight, false);
    setActive(level->cross1GreenLight, true);
    setActive(level->cross2GreenLight, true);
  }
  invoke(Op::kCrossingOff, kCrossingCloses);
}

void TrainController::CrossingOff() {
  GameManager* gm = manager("CrossingOff");
  if (gm) gm->isCrossed = true;
  if (LevelLines* level = gm ? gm->currentLevel("CrossingOff") : nullptr)
    for (const auto* barrier : {&level->cross1, &level->cross2})
      if (sb::Object* b = barrier->get())
        if (auto* anim = b->getComponent<sb::Animator>()) anim->setBool("IsDown", true);
  invoke(Op::kCrossingLightsOff, 1.0f);
}

void TrainController::CrossingLightsOff() {
  GameManager* gm = manager("CrossingLightsOff");
  LevelLines* level = gm ? gm->currentLevel("CrossingLightsOff") : nullptr;
  if (!level) return;
  setActive(level->cross1RedLight, true);
  setActive(level->cross2RedLight, true);
  setActive(level->cross1GreenLight, false);
  setActive(level->cross2GreenLight, false);
  setActive(level->train1RedLight, false);
  setActive(level->train2RedLight, false);
  setActive(level->train1GreenLight, true);
  setActive(level->train2GreenLight, true);
}

// --- Registration ----------------------------------------------------------------------------

void TrainController::describe(sb::TypeBuilder<TrainController>& t) {
  t.field("speed", &TrainController::speed);
  t.field("gameManagerScript", &TrainController::gameManagerScript);
  t.field("isStart", &TrainController::isStart);
  t.field("isMoving", &TrainController::isMoving);
  t.field("reduceSpeedText", &TrainController::reduceSpeedText);
  t.field("tmpLen", &TrainController::tmpLen);
  t.field("cnt", &TrainController::cnt);
  t.field("rotation", &TrainController::rotation);
  t.field("temp", &TrainController::temp);
  t.field("tmp", &TrainController::tmp);
  t.field("poi", &TrainController::poi);
  t.op("MoveTrain", &TrainController::MoveTrain);
  t.op(Op::kTextOff, &TrainController::TextOff);
  t.op("GameOver", &TrainController::GameOver);
  t.op(Op::kCrossingOff, &TrainController::CrossingOff);
  t.op(Op::kCrossingLightsOff, &TrainController::CrossingLightsOff);
}

}  // namespace game
