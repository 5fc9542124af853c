#include "autopilot.h"

#include <algorithm>
#include <cmath>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/train_controller.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/script/scripted_driver.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/slider.h"

namespace game {

namespace {

constexpr float kCruise = 28.0f;        // units per second on open track
constexpr float kZoneSpeed = 8.0f;      // inside a speed zone (the warning starts above 10)
constexpr float kStopSpeed = 4.0f;      // entering the stop point (a gentle stop is 10 or less)
constexpr double kDeceleration = 2.5;   // units per second², gentle enough for the slider's lag
constexpr double kJunctionLead = 45.0;  // hold the junction button this far ahead
constexpr double kCrossingGap = 3.0;    // stop this far before a closed crossing's volume
constexpr double kJunctionTrail = 8.0;  // and keep holding it this far past the junction's volume
constexpr double kEngineReach = 6.0;    // the engine's volume reaches this far ahead of its centre
// The speed closes on the slider a share of the gap per frame, at the frame rate the headless
// game runs.
constexpr double kFramesPerSecond = sb::World::kFramesPerSecond;
constexpr double kBrakeMargin = 3.0;  // brake only when this much faster than wanted
constexpr double kBrakeFloor = 1.0;   // and never below this speed: the slider alone stops it
constexpr float kSliderSlack = 0.4f;  // leave the slider while it is this close to the wanted speed
// The finger that drags the slider: clear of the mouse (0) and of the driver's holding fingers.
constexpr int32_t kSliderFinger = 9;

// The speed from which the train can still slow to `end` within `room`.
double reachable(double room, double end) {
  return std::sqrt(end * end + 2.0 * kDeceleration * std::max(0.0, room));
}

using Op = GameManager::Op;

}  // namespace

Autopilot::Autopilot(sb::App& app, Mistake mistake)
    : world_(app.world()), app_(app), mistake_(mistake) {}

Autopilot::~Autopilot() = default;

bool Autopilot::begin(std::string& why) {
  ui_ = app_.driver();
  manager_ = world_.findObjectOfType<GameManager>();
  if (!ui_ || !manager_) {
    why = "no level is being driven (no GameManager in the loaded scenes)";
    return false;
  }
  sb::Object* engine = manager_->engine("autopilot");
  follower_ = manager_->engineFollower("autopilot");
  LevelLines* level = manager_->currentLevel("autopilot");
  if (!engine || !follower_ || !level || !follower_->path()) {
    why = "the stored level or train names nothing to drive";
    return false;
  }
  controller_ = engine->getComponent<TrainController>();
  path_ = follower_->path();
  slider_ = manager_->trainSlider;
  brake_ = ui_->findHoldButton(GameManager::kTypeName, Op::kBrakeButtonDown);
  left_ = ui_->findHoldButton(GameManager::kTypeName, Op::kLeftButtonDown);
  right_ = ui_->findHoldButton(GameManager::kTypeName, Op::kRightButtonDown);
  if (!slider_) {
    why = "the level has no speed slider";
    return false;
  }
  scene_ = world_.scenesLoaded();
  placeFeatures(level->object());
  return true;
}

void Autopilot::placeFeatures(sb::Object& level) {
  features_ = placeTrackFeatures(*path_, level);
}

double Autopilot::wantedSpeed(double here, double speed) const {
  // The controls answer with a lag (the speed closes on the slider a share per frame), and the
  // engine's own volume reaches ahead of its centre: keep that much extra room.
  const float share = std::clamp(manager_->smoothSpeed, 0.01f, 1.0f);
  const double lag = speed / (share * kFramesPerSecond) + kEngineReach;
  double want = std::min<double>(kCruise, slider_->maxValue());
  for (const Feature& f : features_) {
    if (f.to < here) continue;
    const double room = f.from - here - lag;
    switch (f.kind) {
      case Feature::Kind::SpeedZone:
        // A player in a hurry ignores the speed signs as well.
        if (mistake_ == Mistake::RushTheStop || mistake_ == Mistake::RunTheCrossing) break;
        want = std::min(
            want, f.from <= here + kEngineReach ? double(kZoneSpeed) : reachable(room, kZoneSpeed));
        break;
      case Feature::Kind::StopPoint:
        if (mistake_ == Mistake::RushTheStop) break;
        want = std::min(want, reachable(room, kStopSpeed));
        break;
      case Feature::Kind::CrossingStop:
        if (manager_->isCrossed || mistake_ == Mistake::RunTheCrossing) break;
        want = std::min(want, room - kCrossingGap <= 0 ? 0.0 : reachable(room - kCrossingGap, 0.0));
        break;
      case Feature::Kind::Junction:
      case Feature::Kind::CrossingStart:
        break;
    }
  }
  return std::max(0.0, want);
}

void Autopilot::setHeld(sb::HoldButton* button, bool& held, bool want) {
  if (!button || held == want) return;
  if (want ? ui_->holdElement(*button) : ui_->releaseElement(*button)) held = want;
}

void Autopilot::holdJunctionButtons(double here) {
  bool left = false, right = false;
  for (const Feature& f : features_) {
    if (mistake_ == Mistake::MissJunctions) break;
    if (f.kind != Feature::Kind::Junction) continue;
    if (here < f.from - kJunctionLead || here > f.to + kJunctionTrail) continue;
    (f.left ? left : right) = true;
  }
  setHeld(left_.get(), holdingLeft_, left);
  setHeld(right_.get(), holdingRight_, right);
}

void Autopilot::control() {
  if (finished() || !follower_ || !slider_) return;
  const double here = follower_->distance();
  const double speed = follower_->followSpeed();
  const double want = wantedSpeed(here, speed);
  holdJunctionButtons(here);
  // Well above the wanted speed the brake helps; otherwise the slider alone sets the pace.
  const bool brake = speed > want + kBrakeMargin && speed > kBrakeFloor;
  setHeld(brake_.get(), braking_, brake);
  if (brake) {
    lastSlider_ = -1.0f;  // the brake moves the slider; set it afresh afterwards
    return;
  }
  const float target = static_cast<float>(
      std::clamp(want, double(slider_->minValue()), double(slider_->maxValue())));
  if (lastSlider_ < 0.0f || std::fabs(target - slider_->value()) > kSliderSlack ||
      (target == slider_->minValue() && slider_->value() != target)) {
    if (ui_->isPressable(*slider_) && ui_->dragSlider(*slider_, target, kSliderFinger))
      lastSlider_ = target;
  }
}

bool Autopilot::finished() const {
  if (world_.scenesLoaded() != scene_ || !manager_) return true;
  return controller_ && controller_->levelEnded();
}

void Autopilot::letGo() {
  if (!ui_) return;
  setHeld(brake_.get(), braking_, false);
  setHeld(left_.get(), holdingLeft_, false);
  setHeld(right_.get(), holdingRight_, false);
}

}  // namespace game
