#include "gameplay/driver_aids.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gameplay/buzz.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/train_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"
#include "state/level_outcome.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

using Kind = TrackFeature::Kind;

constexpr int kLimitKmh = rules::kSpeedZoneLimitKmh;  // the speed zones' limit
constexpr double kHoldLead = 60.0;  // hold a junction's button from this far before it ...
constexpr double kHoldPast = 8.0;   // ... until this far past its volume
constexpr double kJunctionNear = 500.0;
constexpr double kLimitNear = 990.0;  // told in metres, so the line stays short
constexpr double kCrossingNear = 1500.0;
constexpr double kHintNear = 350.0;
constexpr double kZoneHeadsUp = 220.0;  // m: the heads-up volume (140 m before a zone) and more
constexpr double kCreepNear = 150.0;    // a stop this close to the station is one short of it
constexpr float kStandingSpeed = 0.1f;  // path metres a second: the train stands
constexpr double kZoneJoin = 5.0;       // zone volumes closer than this are one zone
constexpr size_t kLineCapacity = 64;
constexpr float kLimitSpeed = rules::kSpeedZoneLimit;  // the same limit in path metres a second
constexpr float kClosingSpeed = 1.0f;  // slower than this the train stands: metres, not seconds
// Dark amber: the lit button still carries its white label at more than 4.5:1.
const glm::vec3 kLit{rules::kHudCueLit[0], rules::kHudCueLit[1], rules::kHudCueLit[2]};

const std::string kLimitNumber = std::to_string(kLimitKmh);

struct HintLine {
  Kind kind;
  int32_t bit;
  const char* key;
};
const HintLine kHints[] = {
    {Kind::Junction, outcome::kHintJunction, "hint_junction"},
    {Kind::SpeedZone, outcome::kHintSpeedZone, "hint_speed_zone"},
    {Kind::CrossingStop, outcome::kHintCrossing, "hint_crossing"},
    {Kind::StopPoint, outcome::kHintStation, "hint_station"},
};

}  // namespace

// "350 m" below a kilometre, "1.4 km" above, as the language writes them, into distance_.
void DriverAids::distance(double metres) {
  sb::Texts& texts = sb::texts(world());
  if (metres >= 1000.0) {
    texts.decimal(number_, metres / 1000.0, 1);
    sb::fillPlaceholders(distance_, texts.text("distance_km"), {{"km", number_}});
  } else {
    char m[16];
    std::snprintf(m, sizeof m, "%d", static_cast<int>(std::max(0.0, metres) / 10) * 10);
    sb::fillPlaceholders(distance_, texts.text("distance_m"), {{"metres", m}});
  }
}

// The text of `key` with its placeholders filled, into line_.
const char* DriverAids::compose(const char* key, std::initializer_list<sb::TextArg> args) {
  sb::fillPlaceholders(line_, sb::texts(world()).text(key), args);
  return line_.c_str();
}

void DriverAids::start() {
  for (const auto* label : {&stationText, &limitText, &crossingText, &junctionCue, &hintText})
    if (sb::Text* t = label->get()) t->text.reserve(kLineCapacity);
  for (std::string* s : {&line_, &distance_, &number_}) s->reserve(kLineCapacity);
  const sb::Store& store = world().store();
  hintsHere_ = (store.getInt(stored::kCityMode) == 1 && store.getInt(stored::kCityLevel) == 1) ||
               (store.getInt(stored::kForestMode) == 1 && store.getInt(stored::kForestLevel) == 1);
}

// Called every frame until it succeeds. All the checks come before the lists are filled, so a
// failed try leaves nothing behind, and placed_ keeps a later call from adding the features twice.
bool DriverAids::placeFeatures() {
  if (placed_) return true;
  GameManager* gm = gameManager.get();
  const int32_t t = world().store().getInt(stored::kTrain);
  if (!gm || t < 0 || static_cast<size_t>(t) >= gm->trainsEngine.size()) return false;
  sb::Object* engine = gm->trainsEngine[static_cast<size_t>(t)].get();
  follower_ = engine ? engine->getComponent<sb::PathFollower>() : nullptr;
  LevelLines* level = gm->currentLevel("driver aids");
  if (!follower_ || !follower_->path() || !level) return false;
  features_ = placeTrackFeatures(*follower_->path(), level->object());
  for (const TrackFeature& f : features_) {
    if (f.kind != Kind::SpeedZone) continue;
    // Volumes at 100 to 140 and 143 to 180 become one zone, 100 to 180, as the gap of 3 is within
    // the join distance. The max keeps the longer end when a volume lies inside the one before it.
    if (!zones_.empty() && f.from <= zones_.back().to + kZoneJoin)
      zones_.back().to = std::max(zones_.back().to, f.to);
    else
      zones_.push_back({f.from, f.to});
  }
  placed_ = true;
  return true;
}

void DriverAids::update() {
  // Paused, everything the player reads stands still (the speed still settles on the slider).
  if (world().timeScale() == 0.0f || !placeFeatures()) return;
  const GameManager& gm = *gameManager;
  // Off the line (a wrong turn, a wreck, the stop made): the track ahead no longer applies, and a
  // cue still counting down under the mishap's notice would tell the player to hold a button.
  // A noted mishap (a wrong turn on its way to the wreck, a crossing run) ends them as well.
  if (!follower_->enabled() || !gm.mishap().empty()) {
    clearAids();
    return;
  }
  const double here = follower_->distance();
  showStation(here, follower_->followSpeed());
  showLimit(here);
  showCrossing(here);
  stackLines();
  showJunction(here, gm.trainSpeed());
  showWarning(here, follower_->followSpeed());
  if (hintsHere_) offerHints(here, follower_->followSpeed() > 0.0f);
}

void DriverAids::stackLines() {
  sb::Object* box = aheadPanel.get();
  int rows = 0;
  for (const auto* label : {&stationText, &limitText, &crossingText}) {
    sb::Text* t = label->get();
    if (!t) continue;
    sb::UIRect* rect = t->object().getComponent<sb::UIRect>();
    if (t->text.empty() || !rect) continue;
    rect->position.y = -boxPadding - rowHeight * (static_cast<float>(rows) + 0.5f);
    ++rows;
  }
  showPanel(aheadPanel, rows > 0);
  if (sb::UIRect* rect = box ? box->getComponent<sb::UIRect>() : nullptr)
    rect->size.y = 2.0f * boxPadding + rowHeight * static_cast<float>(rows);
}

void DriverAids::showWarning(double here, float speed) {
  sb::Object* signal = warningSignal.get();
  // Up when the track raises it over the limit; a train already keeping the limit is told
  // nothing (the ahead box names the limit).
  if (signal && signal->activeSelf() && !warned_ && speed > kLimitSpeed) {
    // For the zone the train is in or nearing (within kZoneHeadsUp): the signal still lit as a
    // train speeds up out of a zone says nothing of the next one, far on.
    for (const Zone& z : zones_) {
      if (z.to < here) continue;
      if (z.from - here <= kZoneHeadsUp) {
        warned_ = true;
        warnedZoneEnd_ = z.to;
      }
      break;
    }
  }
  // Down once the train keeps the limit or has left the zone.
  if (warned_ && (speed <= kLimitSpeed || here > warnedZoneEnd_)) warned_ = false;
  showPanel(speedWarning, warned_);
}

void DriverAids::clearAids() {
  for (const auto* label : {&stationText, &limitText, &crossingText, &junctionCue})
    write(*label, "");
  // Their boxes go too: an empty box would stand over the view of the mishap.
  showPanel(aheadPanel, false);
  showPanel(junctionPanel, false);
  showPanel(speedWarning, false);
  warned_ = false;
  quiet_ = true;  // the lights go with the aids: no buzz of a hold's end
  light(leftButton, leftColour_, leftLit_, false);
  light(rightButton, rightColour_, rightLit_, false);
  quiet_ = false;
}

void DriverAids::showPanel(const sb::Ref<sb::Object>& panel, bool shown) {
  if (sb::Object* p = panel.get(); p && p->activeSelf() != shown) p->setActive(shown);
}

void DriverAids::write(const sb::Ref<sb::Text>& label, const char* line) {
  sb::Text* t = label.get();
  // The comparison skips the assignment while the line is unchanged.
  if (t && t->text != line) t->text.assign(line);
}

void DriverAids::showStation(double here, float speed) {
  for (const TrackFeature& f : features_)
    if (f.kind == Kind::StopPoint) {
      // A stop short of the mark ends nothing: the player is told to creep on.
      const bool short_ = f.from > here && f.from - here < kCreepNear && speed < kStandingSpeed;
      standing_ = short_ ? standing_ + world().deltaTime() : 0.0f;
      distance(f.from - here);
      write(stationText, standing_ >= creepSeconds ? compose("station_creep", {})
                         : f.from > here ? compose("station_distance", {{"distance", distance_}})
                                         : compose("station", {}));
      return;
    }
  write(stationText, "");
}

void DriverAids::showLimit(double here) {
  for (const Zone& z : zones_) {
    if (z.to < here) continue;
    if (z.from <= here) {
      write(limitText, compose("limit_here", {{"limit", kLimitNumber}}));
    } else if (z.from - here <= kLimitNear) {
      distance(z.from - here);
      write(limitText, compose("limit_ahead", {{"limit", kLimitNumber}, {"distance", distance_}}));
    } else {
      break;
    }
    return;
  }
  write(limitText, "");
}

void DriverAids::showCrossing(double here) {
  const GameManager& gm = *gameManager;
  bool started = false;
  for (const TrackFeature& f : features_) {
    if (f.kind == Kind::CrossingStart && f.from <= here) started = true;
    if (f.kind != Kind::CrossingStop || f.to + 20.0 < here) continue;
    if (f.from - here > kCrossingNear) break;
    if (gm.isCrossed) {
      write(crossingText, compose("crossing_clear", {}));
      return;
    }
    distance(f.from - here);
    write(crossingText,
          compose(started ? "crossing_wait" : "crossing_ahead", {{"distance", distance_}}));
    return;
  }
  write(crossingText, "");
}

void DriverAids::showJunction(double here, float speed) {
  const TrackFeature* next = nullptr;
  for (const TrackFeature& f : features_)
    if (f.kind == Kind::Junction && f.to + kHoldPast >= here) {
      next = &f;
      break;
    }
  const bool near = next && next->from - here <= kJunctionNear;
  const bool hold = near && here >= next->from - kHoldLead;
  showPanel(junctionPanel, near);
  light(leftButton, leftColour_, leftLit_, hold && next->left);
  light(rightButton, rightColour_, rightLit_, hold && !next->left);
  if (!near) return;
  const std::string& side = sb::texts(world()).text(next->left ? "left" : "right");
  if (hold && speed >= kClosingSpeed) {
    sb::texts(world()).decimal(number_, (next->to + kHoldPast - here) / speed, 1);
    write(junctionCue, compose("hold_seconds", {{"side", side}, {"seconds", number_}}));
  } else if (hold) {
    distance(next->to + kHoldPast - here);
    write(junctionCue, compose("hold_distance", {{"side", side}, {"distance", distance_}}));
  } else {
    distance(next->from - here);
    write(junctionCue, compose("junction_ahead", {{"side", side}, {"distance", distance_}}));
  }
}

void DriverAids::light(const sb::Ref<sb::Image>& button, glm::vec3& original, bool& lit, bool on) {
  sb::Image* image = button.get();
  if (!image || lit == on) return;
  if (on) original = image->color;
  image->color = on ? kLit : original;
  lit = on;
  if (!quiet_) buzz(world(), kHoldBuzzMs);  // the hold begins, or it is over
}

void DriverAids::offerHints(double here, bool moving) {
  sb::Object* panel = hintPanel.get();
  if (!panel) return;
  if (panel->activeSelf()) {
    hintShown_ += world().deltaTime();
    if (hintShown_ >= hintSeconds) DismissHint();
    return;
  }
  // A new hint waits for the train to set off: the first hazard may lie a short way from the
  // start, and the player's first look is at the controls.
  if (!moving) return;
  sb::Store& store = world().store();
  const int32_t seen = store.getInt(stored::kHintsSeen);
  for (const HintLine& h : kHints) {
    if (seen & h.bit) continue;
    for (const TrackFeature& f : features_) {
      if (f.kind != h.kind || f.to < here || f.from - here > kHintNear) continue;
      write(hintText, compose(h.key, {{"limit", kLimitNumber}}));
      panel->setActive(true);
      hintShown_ = 0.0f;
      store.setInt(stored::kHintsSeen, seen | h.bit);  // once ever
      return;
    }
  }
}

// Serves both the timer and the registered operation. The timer needs no reset here, since showing
// a hint sets it to zero.
void DriverAids::DismissHint() {
  if (sb::Object* panel = hintPanel.get()) panel->setActive(false);
}

void DriverAids::describe(sb::TypeBuilder<DriverAids>& t) {
  t.field("gameManager", &DriverAids::gameManager);
  t.field("aheadPanel", &DriverAids::aheadPanel);
  t.field("stationText", &DriverAids::stationText);
  t.field("limitText", &DriverAids::limitText);
  t.field("crossingText", &DriverAids::crossingText);
  t.field("junctionPanel", &DriverAids::junctionPanel);
  t.field("junctionCue", &DriverAids::junctionCue);
  t.field("leftButton", &DriverAids::leftButton);
  t.field("rightButton", &DriverAids::rightButton);
  t.field("hintPanel", &DriverAids::hintPanel);
  t.field("hintText", &DriverAids::hintText);
  t.field("hintSeconds", &DriverAids::hintSeconds);
  t.field("warningSignal", &DriverAids::warningSignal);
  t.field("speedWarning", &DriverAids::speedWarning);
  t.field("rowHeight", &DriverAids::rowHeight);
  t.field("boxPadding", &DriverAids::boxPadding);
  t.op("DismissHint", &DriverAids::DismissHint);
}

}  // namespace game
