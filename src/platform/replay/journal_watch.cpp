#include "platform/replay/journal_watch.h"

#include <algorithm>
#include <cstdio>

#include "platform/replay/journal.h"
#include "platform/replay/journal_player.h"
#include "platform/replay/journal_recorder.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui_focus.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

// The bar across the top, in reference pixels (scaled to the window like every overlay).
constexpr float kBarHeight = 64.0f;

std::string clockText(double seconds) {
  const int s = static_cast<int>(seconds);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

WindowRect replayBarBox(const UIViewport& v, ReplayBarButton b) {
  const float s = v.scale, w = static_cast<float>(v.width);
  if (b == ReplayBarButton::Skip) return {w - 470 * s, 10 * s, 240 * s, 44 * s};
  if (b == ReplayBarButton::Leave) return {w - 210 * s, 10 * s, 190 * s, 44 * s};
  return {};
}

// The buttons are 20 reference px apart: where grown targets overlap, the nearer one takes it.
ReplayBarButton replayBarButtonAt(const UIViewport& v, glm::vec2 point, float minTarget) {
  ReplayBarButton best = ReplayBarButton::None;
  float nearest = 0.0f;
  for (ReplayBarButton b : {ReplayBarButton::Skip, ReplayBarButton::Leave}) {
    const WindowRect r = replayBarBox(v, b);
    if (!r.atLeast(minTarget).contains(point)) continue;
    const float d = r.distanceTo(point);
    if (best == ReplayBarButton::None || d < nearest) {
      best = b;
      nearest = d;
    }
  }
  return best;
}

JournalWatch::JournalWatch(World& world, ScriptedDriver* driver, const JournalHooks& hooks,
                           const JournalRecorder* recorder)
    : world_(world),
      driver_(driver),
      hooks_(hooks),
      recorder_(recorder),
      ui_(world.module<UIModule>()) {}

JournalWatch::~JournalWatch() = default;

bool JournalWatch::canWatchLast() const {
  return recorder_ && !recorder_->lastJournal().empty();
}

bool JournalWatch::watchLast() {
  if (!canWatchLast() || watching()) {
    world_.log().write("replay: no run to watch");
    return false;
  }
  // The replay starts between frames: the press that asks for it runs inside a scene that the
  // replay's load would destroy under it.
  journal_ = recorder_->lastJournal();
  pending_ = true;
  skip_ = leave_ = false;
  focus_ = ReplayBarButton::None;
  return true;
}

double JournalWatch::secondsPlayed() const {
  return player_ ? player_->secondsPlayed() : 0.0;
}

double JournalWatch::secondsInAll() const {
  if (!player_) return 0.0;
  const Journal& j = player_->journal();
  double s = 0.0;
  for (const JournalRecord& r : j.records)
    if (r.kind == JournalRecord::Kind::Frames) s += static_cast<double>(r.dt) * r.count;
  return s;
}

bool JournalWatch::start() {
  pending_ = false;
  std::string error;
  auto journal = readJournal(journal_, journalBuildId(), error);
  if (!journal) {
    world_.log().write("replay: " + error);
    return false;
  }
  clockBefore_ = world_.clock();
  player_ = std::make_unique<JournalPlayer>(world_, driver_, hooks_, std::move(*journal));
  if (!player_->begin(error)) {
    world_.log().write("replay: " + error);
    end();
    return false;
  }
  wall_ = 0.0;
  runStart_ = runStartSeconds(player_->journal());
  if (ui_) {
    ui_->setCanvasesHidden(true);
    UIOverlay bar;
    bar.draw = [this](UIDrawList& list, const UIViewport& v) { drawBar(list, v); };
    overlayId_ = ui_->addOverlay(std::move(bar));
  }
  world_.log().write("replay: watching " + player_->journal().header.field("run"));
  return true;
}

void JournalWatch::end() {
  if (player_) {
    world_.log().write("replay: " + player_->message());
    player_.reset();  // gives the frame tap, the player's devices and the store back
  }
  world_.setClock(clockBefore_);
  world_.setPresenting(true);
  if (ui_) {
    ui_->setCanvasesHidden(false);
    if (overlayId_ >= 0) ui_->removeOverlay(overlayId_);
  }
  overlayId_ = -1;
}

double JournalWatch::frame(double seconds) {
  if (pending_ && !start()) return 0.0;
  if (!player_) return 0.0;
  bool playing = true;
  world_.setPresenting(false);
  if (leave_) {
    player_->playToEnd();
    playing = false;
  } else if (skip_) {
    // The last three seconds stay to be watched.
    skip_ = false;
    const uint64_t last = player_->framesTotal() > 180 ? player_->framesTotal() - 180 : 0;
    if (player_->framesPlayed() < last) playing = player_->play(last - player_->framesPlayed());
    wall_ = player_->secondsPlayed();
  }
  world_.setPresenting(true);
  wall_ += seconds;
  double dueIn = 0.0;
  if (playing) playing = player_->playTo(wall_, dueIn);
  if (!playing) end();
  return dueIn;
}

void JournalWatch::input(World& world) {
  InputQueue& q = world.input();
  if (!player_) return;
  const UIViewport v = ui_ ? ui_->viewport() : UIViewport{};
  for (const PointerEvent& e : q.asidePointers()) {
    if (e.kind != PointerEvent::Kind::Down) continue;
    focus_ = ReplayBarButton::None;  // a finger or the mouse has taken over
    const float target = ui_ ? ui_->touchTargetOf(e.pointer) : 0.0f;
    const ReplayBarButton b = replayBarButtonAt(v, {e.x, e.y}, target);
    skip_ = skip_ || b == ReplayBarButton::Skip;
    leave_ = leave_ || b == ReplayBarButton::Leave;
  }
  for (const KeyEvent& k : q.asideKeys())
    if (k.down) barKey(k);
  q.asidePointers().clear();
  q.asideKeys().clear();
}

// End skips and Escape leaves whatever has the focus; Tab and the arrows move the ring between
// the two buttons (the first key shows it on SKIP TO END), Return and Space work it.
void JournalWatch::barKey(const KeyEvent& k) {
  using B = ReplayBarButton;
  if (sameKeyName(k.key, "End")) skip_ = true;
  if (sameKeyName(k.key, "Escape")) leave_ = true;
  const bool moves = sameKeyName(k.key, "Tab") || sameKeyName(k.key, "Left") ||
                     sameKeyName(k.key, "Right") || sameKeyName(k.key, "Up") ||
                     sameKeyName(k.key, "Down");
  const bool works = sameKeyName(k.key, "Return") || sameKeyName(k.key, "Space") ||
                     sameKeyName(k.key, "Keypad Enter");
  if (moves) {
    focus_ = focus_ == B::Skip ? B::Leave : B::Skip;  // two buttons: every move is to the other
  } else if (works) {
    if (focus_ == B::None)
      focus_ = B::Skip;
    else if (focus_ == B::Skip)
      skip_ = true;
    else
      leave_ = true;
  }
}

void JournalWatch::drawBar(UIDrawList& list, const UIViewport& v) {
  if (!player_) return;
  const float s = v.scale;
  const auto w = static_cast<float>(v.width);
  const glm::vec4 white(1.0f), bar(0.05f, 0.07f, 0.12f, 0.72f), button(0.2f, 0.35f, 0.75f, 1.0f);
  list.addRect(0, 0, w, kBarHeight * s, bar);
  // The run's time: the wait before the start shows 0:00 and is not in the total.
  const double played = std::max(0.0, secondsPlayed() - runStart_);
  timeText_ = "REPLAY  " + clockText(played) + " / " + clockText(secondsInAll() - runStart_);
  list.addText(timeText_, 24 * s, 0, 520 * s, kBarHeight * s, 30 * s, white, TextAlign::Left, true,
               0.0f);
  for (const auto& [b, label] : {std::pair{ReplayBarButton::Skip, "SKIP TO END"},
                                 std::pair{ReplayBarButton::Leave, "LEAVE"}}) {
    const WindowRect box = replayBarBox(v, b);
    list.addRect(box.x, box.y, box.w, box.h, button, 10 * s);
    list.addText(label, box.x, box.y, box.w, box.h, 24 * s, white, TextAlign::Center, true, 0.0f);
    if (b == focus_) UIFocus::drawRing(list, box.x, box.y, box.w, box.h, 10 * s);
  }
}

}  // namespace sb
