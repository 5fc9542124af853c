/*
 * Each frame turns the manager's mishap and the train's state into a notice, and into a failed
 * level once one of two timers runs out. update() finds the selected train's controller, shows
 * what happened, then advances either the crossing timer or the standing timer. The ending itself
 * goes through the controller's failWith; after that only the stored cause is shown.
 */
#include "gameplay/level_watch.h"

#include <string>

#include "gameplay/buzz.h"
#include "gameplay/game_manager.h"
#include "gameplay/train_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/level_outcome.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr float kStanding = 0.05f;  // path units per second: slower than this is standing

}  // namespace

TrainController* LevelWatch::controller() const {
  const GameManager* gm = gameManager.get();
  const int32_t t = world().store().getInt(stored::kTrain);
  if (!gm || t < 0 || static_cast<size_t>(t) >= gm->trainsEngine.size()) return nullptr;
  sb::Object* e = gm->trainsEngine[static_cast<size_t>(t)].get();
  return e ? e->getComponent<TrainController>() : nullptr;
}

// Needs a set gameManager, which update() checks first. Low speed alone is not enough: a player
// braking to a halt with the controls visible and an enabled follower short of its end can still
// drive on.
bool LevelWatch::trainCannotMove(const TrainController& c) const {
  const GameManager& gm = *gameManager;
  if (gm.trainSpeed() >= kStanding || c.moving()) return false;
  const sb::Object* controls = gm.canvas.get();
  const auto* follower = c.object().getComponent<sb::PathFollower>();
  return (controls && !controls->activeInHierarchy()) || !follower || !follower->enabled() ||
         follower->fraction() >= 1.0;
}

void LevelWatch::update() {
  GameManager* gm = gameManager.get();
  TrainController* c = controller();
  if (!gm || !c) return;
  if (c->levelEnded()) {
    if (world().store().getString(stored::kGameOver) == stored::kLevelFailed)
      show(world().store().getString(stored::kFailCause));
    return;
  }
  const std::string_view mishap = gm->mishap();
  if (!mishap.empty()) show(mishap);
  const float dt = world().deltaTime();
  // The notice above comes before this return, so a mishap is told even while time stands still.
  if (dt <= 0.0f) return;  // paused: nothing is decided
  if (mishap == outcome::kRanCrossing) {
    sinceCrossing_ += dt;
    if (sinceCrossing_ >= crossingSeconds) c->failWith(mishap);
    return;
  }
  // One frame in which the train can move clears the count, so only unbroken standing adds up:
  // with 0.5 s frames and the default 3 s, the sixth fails the level.
  standing_ = trainCannotMove(*c) ? standing_ + dt : 0.0f;
  if (standing_ >= standingSeconds) c->failWith(mishap.empty() ? outcome::kStuck : mishap);
}

void LevelWatch::show(std::string_view cause) {
  const std::string_view key = outcome::causeKey(cause);
  if (key.empty()) return;
  const std::string& line = sb::texts(world()).text(key);
  // update() calls this every frame while a cause lasts; without this test the phone would buzz
  // each time.
  if (line == shown_) return;
  shown_ = line;
  buzz(world(), kMishapBuzzMs);  // a phone buzzes long as the mishap is told
  if (sb::Text* text = noticeText.get()) text->text = std::string(line);
  if (sb::Object* panel = notice.get()) panel->setActive(true);
}

void LevelWatch::describe(sb::TypeBuilder<LevelWatch>& t) {
  t.field("gameManager", &LevelWatch::gameManager);
  t.field("notice", &LevelWatch::notice);
  t.field("noticeText", &LevelWatch::noticeText);
  t.field("standingSeconds", &LevelWatch::standingSeconds);
  t.field("crossingSeconds", &LevelWatch::crossingSeconds);
}

}  // namespace game
