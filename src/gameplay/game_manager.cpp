/*
 * Sets up and drives the stored train on the stored level. start() mounts the camera on the
 * engine, switches the played level on and puts the engine on its line; update() then drives it
 * frame by frame. The slider is what the speed follows, and the brake works by pulling the slider
 * down. measureMotion() works out the speed the train really has, which decides the running noise.
 * engine(), engineFollower() and currentLevel() log a line when they find nothing and return null,
 * so their callers must test the result. Leaving the scene goes through a delayed call behind the
 * loading overlay.
 */
#include "gameplay/game_manager.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "ads/ad_requests.h"
#include "gameplay/city_start_positions.h"
#include "gameplay/level_lines.h"
#include "gameplay/played_level.h"
#include "gameplay/train_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/slider.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {

// Static, so the reference wagons() hands out for an unknown train stays valid after the call.
const std::vector<sb::Ref<sb::Object>> kNoWagons;

}  // namespace

// --- Lookups ---------------------------------------------------------------------------------

void GameManager::warn(std::string_view step, std::string_view what) {
  // The step names the caller's task and comes first, as in "driving: no engine for Train 5
  // (trainsEngine has 4)".
  std::string line(step);
  line += ": ";
  line += what;
  world().log().write(line);
}

sb::Object* GameManager::engine(std::string_view step) {
  const int32_t t = world().store().getInt(stored::kTrain);
  // The sign is tested before the cast, since -1 as size_t would be a huge index. An empty slot
  // falls through to the warning just like a number out of range.
  if (t >= 0 && static_cast<size_t>(t) < trainsEngine.size())
    if (sb::Object* e = trainsEngine[static_cast<size_t>(t)].get()) return e;
  warn(step, "no engine for Train " + std::to_string(t) + " (trainsEngine has " +
                 std::to_string(trainsEngine.size()) + ")");
  return nullptr;
}

sb::PathFollower* GameManager::engineFollower(std::string_view step) {
  sb::Object* e = engine(step);
  // engine() has already logged this.
  if (!e) return nullptr;
  auto* f = e->getComponent<sb::PathFollower>();
  if (!f) warn(step, "engine \"" + e->name() + "\" has no PathFollower");
  return f;
}

const std::vector<sb::Ref<sb::Object>>& GameManager::wagons() const {
  // Four independent tests, each with a fresh read.
  if (world().store().getInt(stored::kTrain) == 0) return train1Dabba;
  if (world().store().getInt(stored::kTrain) == 1) return train2Dabba;
  if (world().store().getInt(stored::kTrain) == 2) return train3Dabba;
  if (world().store().getInt(stored::kTrain) == 3) return train4Dabba;
  return kNoWagons;
}

LevelLines* GameManager::currentLevel(std::string_view step) {
  const std::vector<PlayedLevel> played = playedLevels(world().store());
  if (played.empty()) {
    warn(step, "no level is being played (neither CityMode nor ForestMode is 1)");
    return nullptr;
  }
  // Only the first played level counts here, while start() sets up each one in the list.
  const PlayedLevel& level = played.front();
  if (sb::Object* o = levelObject(level))
    if (auto* lines = o->getComponent<LevelLines>()) return lines;
  // Reached alike by a number outside the list, an empty slot and an object without LevelLines.
  warn(step, std::string("no level object with LevelLines for ") + level.key() + " " +
                 std::to_string(level.number) + " (" + level.list() + " has " +
                 std::to_string(levelList(level).size()) + ")");
  return nullptr;
}

const std::vector<sb::Ref<sb::Object>>& GameManager::levelList(const PlayedLevel& level) const {
  return level.city ? cityLevels : forestLevels;
}

sb::Object* GameManager::levelObject(const PlayedLevel& level) const {
  const auto& levels = levelList(level);
  // Levels count from 1: number 3 reads index 2, and 0 or a number past the end gives null.
  if (level.number < 1 || static_cast<size_t>(level.number) > levels.size()) return nullptr;
  return levels[static_cast<size_t>(level.number - 1)].get();
}

// --- Set-up ----------------------------------------------------------------------------------

void GameManager::start() {
  ads::hideBanner();
  applySoundSetting();
  applyMusicSetting();
  sb::Object* e = engine("set-up");
  if (e && e->parent()) e->parent()->setActive(true);
  if (e) mountCamera(*e);
  // setUpLevel() stands first in the test because it does the work for city and forest levels
  // alike, with or without an engine. Start positions are written only after it has found the
  // level; on a forest level the engine and front wagon keep the ones they have.
  for (const PlayedLevel& level : playedLevels(world().store()))
    if (setUpLevel(level, e) && level.city && e) writeCityStartPositions(level.number, *e);
}

void GameManager::applySoundSetting() {
  applyAudioSetting(world().store(), stored::kSound, hornSound.get());
  applyAudioSetting(world().store(), stored::kSound, trainRunningSound.get());
  applyAudioSetting(world().store(), stored::kSound, trainBrakeSound.get());
}

void GameManager::applyMusicSetting() {
  applyAudioSetting(world().store(), stored::kMusic, musicSource());
}

void GameManager::mountCamera(sb::Object& e) {
  sb::Object* camera = mainCamera.get();
  if (!camera) return;
  // Parenting comes before the search for the mount, so even an engine without child 2 carries the
  // camera, which is then just not moved to a mount. ChaseCamera frames the train for as long as
  // the camera rides on the engine.
  camera->setParent(&e, true);
  sb::Object* mount = e.child(2);
  if (!mount) {
    warn("set-up", "engine \"" + e.name() + "\" has no child 2 to mount the camera on");
    return;
  }
  camera->transform().setPosition(mount->transform().position());
  camera->transform().setRotation(mount->transform().rotation());
}

bool GameManager::setUpLevel(const PlayedLevel& played, sb::Object* e) {
  sb::Object* level = levelObject(played);
  if (!level) {
    warn("set-up", std::string("no level object for ") + played.key() + " " +
                       std::to_string(played.number) + " (" + played.list() + " has " +
                       std::to_string(levelList(played).size()) + ")");
    return false;
  }
  // From here on the result is true: it tells whether the level object was found, not whether the
  // engine got a path.
  level->setActive(true);
  if (!e) return true;  // the missing engine is already logged
  auto* lines = level->getComponent<LevelLines>();
  auto* follower = e->getComponent<sb::PathFollower>();
  // Both parts are checked before either is used, so one run logs both if both are missing.
  if (!lines) warn("set-up", "level \"" + level->name() + "\" has no LevelLines");
  if (!follower) warn("set-up", "engine \"" + e->name() + "\" has no PathFollower");
  if (lines && follower) follower->setPath(lines->line.get());
  return true;
}

void GameManager::writeCityStartPositions(int32_t level, sb::Object& e) {
  // For level 3 and train 2 the engine's start becomes 0.0473 of the path. A train or level
  // without a pair leaves the positions as they are.
  const auto starts = cityStartPositions(level, world().store().getInt(stored::kTrain));
  if (!starts) return;
  if (auto* follower = e.getComponent<sb::PathFollower>())
    follower->setStartPosition(starts->engine);
  const auto& train = wagons();
  // front() on an empty vector is undefined, so a train without wagons is caught first.
  sb::Object* front = train.empty() ? nullptr : train.front().get();
  if (auto* positioner = front ? front->getComponent<sb::PathPositioner>() : nullptr)
    positioner->setPosition(starts->frontWagon);
}

// --- Driving ---------------------------------------------------------------------------------

void GameManager::update() {
  const int32_t t = world().store().getInt(stored::kTrain);
  // Looked up here rather than through engine(), which would log a line every frame while the
  // engine is missing.
  sb::Object* e = t >= 0 && static_cast<size_t>(t) < trainsEngine.size()
                      ? trainsEngine[static_cast<size_t>(t)].get()
                      : nullptr;
  sb::PathFollower* follower = e ? e->getComponent<sb::PathFollower>() : nullptr;
  // engineFollower() is called below only for its log line, which tells a missing engine from a
  // missing PathFollower.
  if (!follower) {
    // Logged once: the controls cannot drive anything in this scene.
    if (!warnedDriving_) engineFollower("driving");
    warnedDriving_ = true;
    return;
  }
  sb::Slider* slider = trainSlider.get();
  // 1. Speed: a fixed share of the gap per frame (frame-rate dependent by design).
  if (slider) {
    const float v = follower->followSpeed();
    const float c = std::clamp(smoothSpeed, 0.0f, 1.0f);
    // With a share of 0.1 and the slider at 20, a speed of 10 becomes 11, then 11.9. The clamp
    // keeps the share from carrying the speed past the slider or away from it.
    follower->setFollowSpeed(v + (slider->value() - v) * c);
  }
  const float speed = follower->followSpeed();
  // Must run after the new speed is set and before the noise test, which reads the trainSpeed_ it
  // writes.
  measureMotion(*e, *follower);
  // 2. Running noise while the train really moves faster than 1 (a train held at a junction is
  // silent whatever the slider says).
  if (sb::AudioSource* running = trainRunningSound.get()) {
    if (trainSpeed_ > 1.0f) {
      // Started only when silent, so the sound is not begun again each frame.
      if (!running->isPlaying()) running->play();
    } else {
      running->stop();
    }
  }
  // 3. The brake pulls the slider down 5 units per second; the speed follows the slider.
  if (isBrakeDown && speed > 1.0f) {
    if (sb::AudioSource* brake = trainBrakeSound.get(); brake && !brake->isPlaying()) brake->play();
    // At 0.02 s a frame this takes 0.1 off, so the slider falls from 20 to 10 in two seconds.
    if (slider) slider->setValue(slider->value() - 5.0f * world().deltaTime());
  }
}

void GameManager::measureMotion(const sb::Object& e, const sb::PathFollower& follower) {
  const glm::vec3 at = e.transform().position();
  const float dt = world().deltaTime();
  // Moving 0.5 m in a frame of 0.02 s gives 25. A paused frame has no time to divide by and keeps
  // the last measured value.
  if (measuredEngine_ == &e && dt > 0.0f) movedSpeed_ = glm::length(at - lastEnginePosition_) / dt;
  // A newly chosen engine has no earlier position; measuring from the previous engine's place
  // would show a jump as speed.
  if (measuredEngine_ != &e) movedSpeed_ = 0.0f;
  measuredEngine_ = &e;
  lastEnginePosition_ = at;
  // The follower carries the train unless it is off, at the end of its line, overridden by the
  // walk's tween, or physics owns the engine after a derailment.
  const auto* controller = e.getComponent<TrainController>();
  const auto* body = e.getComponent<sb::Rigidbody>();
  const bool carried = follower.enabled() && follower.path() && follower.fraction() < 1.0 &&
                       !(controller && controller->moving()) &&
                       !(body && !body->isKinematic() && body->useGravity());
  // An engine that stands still while not carried gets 0 here, even if its follower is still set
  // to 20.
  trainSpeed_ = carried ? follower.followSpeed() : movedSpeed_;
}

// The four steering handlers only record what is held. Left and right are separate flags, so both
// can be true at once.
void GameManager::RightButtonDown() {
  isRightBtnPressed = true;
}
void GameManager::RightButtonUp() {
  isRightBtnPressed = false;
}
void GameManager::LeftButtonDown() {
  isLeftBtnPressed = true;
}
void GameManager::LeftButtonUp() {
  isLeftBtnPressed = false;
}

// Only sets the flags: update() plays the sound and pulls the slider, and does so only while the
// set speed is above 1.
void GameManager::BrakeButtonDown() {
  isBrakeDown = true;
  isBrakeUp = false;
}

void GameManager::BrakeButtonUp() {
  isBrakeDown = false;
  isBrakeUp = true;
  // update() starts this sound but does not stop it, so the release has to. The slider stays where
  // braking left it, and the train does not pick up its old speed by itself.
  if (sb::AudioSource* brake = trainBrakeSound.get()) brake->stop();
}

void GameManager::HornSoundButton() {
  // A press while the horn still sounds is ignored instead of starting it over.
  if (sb::AudioSource* horn = hornSound.get(); horn && !horn->isPlaying()) horn->play();
}

// --- Pause panel -----------------------------------------------------------------------------

void GameManager::PauseButton() {
  if (sb::Object* panel = pausePanel.get()) panel->setActive(true);
  ads::showInterstitial();
  // Updates still run at scale 0, so components check it themselves: CrossingBell drops to volume
  // 0 and DriverAids leaves its texts as they stand.
  world().setTimeScale(0.0f);
}

void GameManager::ResumeButton() {
  // Sets full speed outright; no earlier scale is remembered.
  world().setTimeScale(1.0f);
  if (sb::Object* panel = pausePanel.get()) panel->setActive(false);
}

void GameManager::RestartButton() {
  // Timed calls count game time: back to 1 first, or a paused game would never reload.
  world().setTimeScale(1.0f);
  if (sb::Object* overlay = loading.get()) overlay->setActive(true);
  ads::showBanner();
  // Gives the overlay and banner three seconds on screen before the scene is loaded again; start()
  // then hides the banner.
  invoke(Op::kRestart, 3.0f);
}

void GameManager::Restart() {
  // Train and level are read from the store, so the reloaded scene sets up the same run as long as
  // the stored values are unchanged.
  world().loadScene(scene::kNames[scene::kGamePlay]);
}

void GameManager::HomeButton() {
  // Needed before invoke() for the same reason as in RestartButton(): at scale 0 the three seconds
  // would not pass.
  world().setTimeScale(1.0f);
  if (sb::Object* overlay = loading.get()) overlay->setActive(true);
  ads::showBanner();
  invoke(Op::kHome, 3.0f);
}

void GameManager::Home() {
  world().loadScene(scene::kNames[scene::kMainMenu]);
}

// --- Registration ----------------------------------------------------------------------------

void GameManager::describe(sb::TypeBuilder<GameManager>& t) {
  t.field("trainSlider", &GameManager::trainSlider);
  t.field("isRightBtnPressed", &GameManager::isRightBtnPressed);
  t.field("isLeftBtnPressed", &GameManager::isLeftBtnPressed);
  t.field("isBrakeDown", &GameManager::isBrakeDown);
  t.field("isBrakeUp", &GameManager::isBrakeUp);
  t.field("mainCamera", &GameManager::mainCamera);
  t.field("trainsEngine", &GameManager::trainsEngine);
  t.field("train1Dabba", &GameManager::train1Dabba);
  t.field("train2Dabba", &GameManager::train2Dabba);
  t.field("train3Dabba", &GameManager::train3Dabba);
  t.field("train4Dabba", &GameManager::train4Dabba);
  // The level lists are registered under named constants, so other code that names these fields
  // can share the spelling.
  t.field(kCityLevelsField, &GameManager::cityLevels);
  t.field(kForestLevelsField, &GameManager::forestLevels);
  t.field("smoothSpeed", &GameManager::smoothSpeed);
  t.field("canvas", &GameManager::canvas);
  t.field("isTrainCollided", &GameManager::isTrainCollided);
  t.field("isCrossed", &GameManager::isCrossed);
  t.field("pausePanel", &GameManager::pausePanel);
  t.field("loading", &GameManager::loading);
  t.field("hornSound", &GameManager::hornSound);
  t.field("trainRunningSound", &GameManager::trainRunningSound);
  t.field("trainBrakeSound", &GameManager::trainBrakeSound);
  // Operations are registered under the Op constants that invoke() is also given, so the two names
  // cannot drift apart.
  t.op(Op::kRightButtonDown, &GameManager::RightButtonDown);
  t.op(Op::kRightButtonUp, &GameManager::RightButtonUp);
  t.op(Op::kLeftButtonDown, &GameManager::LeftButtonDown);
  t.op(Op::kLeftButtonUp, &GameManager::LeftButtonUp);
  t.op(Op::kBrakeButtonDown, &GameManager::BrakeButtonDown);
  t.op(Op::kBrakeButtonUp, &GameManager::BrakeButtonUp);
  t.op(Op::kHornSoundButton, &GameManager::HornSoundButton);
  t.op(Op::kStartMovTrainLeft, &GameManager::StartMovTrainLeft);
  t.op(Op::kStartMovTrainRight, &GameManager::StartMovTrainRight);
  t.op(Op::kLeftStops, &GameManager::LeftStops);
  t.op(Op::kRightStops, &GameManager::RightStops);
  t.op(Op::kRightStopsAgain, &GameManager::RightStopsAgain);
  t.op(Op::kLeftAccidentCamera, &GameManager::LeftAccidentCamera);
  t.op(Op::kRightAccidentCamera, &GameManager::RightAccidentCamera);
  t.op(Op::kRightAccidentCamera2, &GameManager::RightAccidentCamera2);
  t.op(Op::kCrossAccidentCamera, &GameManager::CrossAccidentCamera);
  t.op(Op::kPauseButton, &GameManager::PauseButton);
  t.op(Op::kResumeButton, &GameManager::ResumeButton);
  t.op(Op::kRestartButton, &GameManager::RestartButton);
  // Restart and Home are registered besides their buttons because the delayed calls refer to them
  // by name.
  t.op(Op::kRestart, &GameManager::Restart);
  t.op(Op::kHomeButton, &GameManager::HomeButton);
  t.op(Op::kHome, &GameManager::Home);
}

}  // namespace game
