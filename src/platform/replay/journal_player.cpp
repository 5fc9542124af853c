#include "platform/replay/journal_player.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/scripted_driver.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

std::string leadText(const float* f) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f) at %.2f", static_cast<double>(f[0]),
                static_cast<double>(f[1]), static_cast<double>(f[2]), static_cast<double>(f[3]));
  return buf;
}

}  // namespace

JournalPlayer::JournalPlayer(World& world, ScriptedDriver* driver, const JournalHooks& hooks,
                             Journal journal)
    : world_(world),
      driver_(driver),
      ui_(world.module<UIModule>()),
      hooks_(hooks),
      journal_(std::move(journal)),
      previousTap_(world.frameTap()) {}

JournalPlayer::~JournalPlayer() {
  if (world_.frameTap() == this) world_.setFrameTap(previousTap_);
  if (overlay_ && &world_.store() == overlay_.get()) world_.setStore(*playerStore_);
  world_.input().setReplaying(false);
}

bool JournalPlayer::begin(std::string& error) {
  const JournalHeader& h = journal_.header;
  const auto& scenes = world_.buildList();
  if (std::find(scenes.begin(), scenes.end(), h.scene) == scenes.end()) {
    error = "the journal's scene \"" + printable(h.scene) + "\" is not one of the game's scenes";
    return false;
  }
  // The stored keys the run started from, and all the replayed run stores, stay on an overlay:
  // nothing of a replay reaches the player's save.
  playerStore_ = &world_.store();
  overlay_ = std::make_unique<OverlayStore>(*playerStore_);
  world_.setStore(*overlay_);
  for (const auto& [k, v] : h.storedInts) world_.store().setInt(k, v);
  for (const auto& [k, v] : h.storedStrings) world_.store().setString(k, v);
  if (hooks_.applyHeader) hooks_.applyHeader(world_, h);
  InputQueue& in = world_.input();
  in.clear();
  in.setReplaying(true);
  in.width = h.inputWidth;
  in.height = h.inputHeight;
  world_.setFrameTap(nullptr);  // the load is the replay's own, not a run to journal
  std::string faults;
  world_.setClock(h.clock);
  if (!world_.loadSceneNow(h.scene, &faults)) {
    error = "the scene " + h.scene + " does not load: " + faults;
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
  }
  world_.setFrameTap(this);
  if (h.startsThisFrame) world_.runStartsNow();
  startRealTime_ = world_.realTime();
  return true;
}

double JournalPlayer::secondsPlayed() const {
  return world_.realTime() - startRealTime_;
}

void JournalPlayer::deliver(const JournalRecord& r) {
  if (r.kind == JournalRecord::Kind::Pointer)
    world_.input().push(r.pointer);
  else
    world_.input().push(journal_.keys[r.index]);
}

void JournalPlayer::runFrame(float dt) {
  world_.frame(dt);
  ++framesPlayed_;
}

void JournalPlayer::recordedFrame(float dt) {
  if (retimeStep_ <= 0.0f) {
    runFrame(dt);
    return;
  }
  // The recorded frame's input is in the queue; the display frames that cover the recorded
  // frame's time run the game frames the window's pacing gives them, the first of which takes it.
  // (A display slower than the recording takes the input of several recorded frames at once.)
  recordedTime_ += dt;
  while (playedTime_ + 1e-9 < recordedTime_ && !left_) {
    playedTime_ += retimeStep_;
    const int n = pacer_.framesFor(retimeStep_);
    for (int i = 0; i < n && !left_; ++i) world_.frame(FramePacer::kStep);
    ++framesPlayed_;
  }
}

void JournalPlayer::differs(std::string message) {
  result_ = Result::Differs;
  message_ = std::move(message);
}

void JournalPlayer::compare(uint32_t second, const StateDigest& recorded) {
  StateDigest now;
  if (hooks_.digest) hooks_.digest(world_, now);
  if (now == recorded) return;
  differs("second " + std::to_string(second) + ": the state differs (" + hooks_.leadName + " at " +
          leadText(now.leadFigures()) + ", recorded " + leadText(recorded.leadFigures()) + ")");
}

void JournalPlayer::sceneLoading(World& world, std::string_view, bool) {
  if (left_) return;
  left_ = true;
  if (hooks_.digest) hooks_.digest(world, atLeave_);
  outcomeAtLeave_ = hooks_.outcome ? hooks_.outcome(world) : std::string();
}

bool JournalPlayer::play(uint64_t frames) {
  const auto& records = journal_.records;
  while (result_ == Result::Playing && frames > 0) {
    if (left_ && retimeStep_ > 0.0f) {
      finishRun();  // another frame rate may end the run a frame or two sooner
      break;
    }
    if (left_ && !(leftInRecord_ == 0 && next_ == records.size())) {
      const uint64_t s = static_cast<uint64_t>(secondsPlayed());
      differs("second " + std::to_string(s) + ": the state differs (the run left its scene " +
              "with the " + hooks_.leadName + " at " + leadText(atLeave_.leadFigures()) +
              ", recorded to go on)");
      break;
    }
    if (leftInRecord_ > 0) {
      if (leftInRecord_ == 1) {
        // The input taken in a frame's step 1 follows that frame's record.
        while (next_ < records.size() && records[next_].inFrame &&
               (records[next_].kind == JournalRecord::Kind::Pointer ||
                records[next_].kind == JournalRecord::Kind::Key))
          deliver(records[next_++]);
      }
      recordedFrame(recordDt_);
      --leftInRecord_;
      --frames;
      continue;
    }
    if (next_ == records.size()) {
      finishRun();
      break;
    }
    const JournalRecord& r = records[next_++];
    switch (r.kind) {
      case JournalRecord::Kind::Frames:
        leftInRecord_ = r.count;
        recordDt_ = r.dt;
        break;
      case JournalRecord::Kind::Pointer:
      case JournalRecord::Kind::Key:
        deliver(r);
        break;
      case JournalRecord::Kind::DeliverNow:
        if (ui_) ui_->input(world_);
        world_.input().clear();
        break;
      case JournalRecord::Kind::ExactDrag:
        if (driver_)
          driver_->expectExactDrag(r.pointer.pointer, {r.pointer.x, r.pointer.y}, r.value);
        break;
      case JournalRecord::Kind::InputSize:
        world_.input().width = r.width;
        world_.input().height = r.height;
        break;
      case JournalRecord::Kind::Digest:
        if (retimeStep_ <= 0.0f) compare(r.second, journal_.digests[r.index]);
        break;
    }
  }
  return result_ == Result::Playing;
}

bool JournalPlayer::playTo(double wall, double& dueIn) {
  // A frame is drawn once the clock is within half a frame of it, so that a display at the
  // recorded rate draws every frame however its turns jitter.
  constexpr double kHalfFrame = FramePacer::kStep / 2;
  dueIn = 0.0;
  bool playing = result_ == Result::Playing;
  world_.setPresenting(false);
  while (playing && secondsPlayed() < wall - 0.02) playing = play(1);
  world_.setPresenting(true);
  if (!playing) return false;
  if (secondsPlayed() >= wall + kHalfFrame) {
    dueIn = secondsPlayed() - wall - kHalfFrame;
    return true;
  }
  return play(1);
}

void JournalPlayer::finishRun() {
  StateDigest last;
  std::string outcome;
  // Another frame rate may end the run a little later than the recorded frames.
  for (int i = 0; retimeStep_ > 0.0f && journal_.endedByLoad && !left_ && i < 60 * 1000; ++i)
    world_.frame(FramePacer::kStep);
  if (journal_.endedByLoad) {
    if (!left_) {
      const uint64_t s = static_cast<uint64_t>(secondsPlayed());
      differs("second " + std::to_string(s) + ": the state differs (the run is still in its " +
              "scene, recorded to leave it here)");
      return;
    }
    last = atLeave_;
    outcome = outcomeAtLeave_;
  } else {
    if (hooks_.digest) hooks_.digest(world_, last);
    outcome = hooks_.outcome ? hooks_.outcome(world_) : std::string();
  }
  const uint64_t s = static_cast<uint64_t>(secondsPlayed());
  if (retimeStep_ > 0.0f) {
    result_ = outcome == journal_.outcome ? Result::AsRecorded : Result::Differs;
    message_ = outcome;
    return;
  }
  if (!(last == journal_.finalDigest)) {
    differs("second " + std::to_string(s) + ": the state differs (" + hooks_.leadName + " at " +
            leadText(last.leadFigures()) + ", recorded " +
            leadText(journal_.finalDigest.leadFigures()) + ")");
    return;
  }
  if (outcome != journal_.outcome) {
    differs("second " + std::to_string(s) + ": the run ends \"" + outcome + "\", recorded \"" +
            journal_.outcome + "\"");
    return;
  }
  result_ = Result::AsRecorded;
  message_ = outcome;
}

}  // namespace sb
