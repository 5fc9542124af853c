/*
 * Plays full-screen videos with timers alone: show() puts a video in onScreen_, and end() takes it
 * off, starts its placement's reload and queues its result. finish(), skip(), fail() and the
 * run-out check in pump() all leave through end(), so callbacks run from pump() and not from the
 * call that ended the video. Time comes both from clock_ and from pump()'s argument, so the two
 * must share one origin.
 */
#include "platform/services/house_video_network.h"

#include <algorithm>
#include <utility>

namespace sb {

HouseVideoNetwork::HouseVideoNetwork(RealClock clock, HouseVideoTimings timings)
    : clock_(std::move(clock)), timings_(timings) {}

void HouseVideoNetwork::initialize(std::string_view gameId, bool testMode) {
  if (initialized_) return;  // a second start changes nothing, as with the real network
  initialized_ = true;
  gameId_ = gameId;
  testMode_ = testMode;
  // With fills off nothing is scheduled here; setFills(true) does it later, because initialized_
  // is already set.
  if (fills_) readyAt_ = clock_() + timings_.readyDelay;
}

bool HouseVideoNetwork::isReady() const {
  return isReady(kDefaultPlacement);
}

bool HouseVideoNetwork::isReady(std::string_view placementId) const {
  return ready_ && fills_ && !onScreen_ && !placementId.empty() &&
         reloading_.find(placementId) == reloading_.end();
}

void HouseVideoNetwork::show() {
  show(kDefaultPlacement, {});
}

void HouseVideoNetwork::show(std::string_view placementId, ShowOptions options) {
  // A show that is not ready is dropped whole: no count, no result, and the callback is not
  // called.
  if (!isReady(placementId)) return;
  OnScreen video;
  video.placement = placementId;
  video.kind = placementId == kDefaultPlacement ? AdKind::Video : AdKind::SecondRewarded;
  video.openedAt = clock_();
  video.callback = std::move(options.resultCallback);
  // Counted at opening, so videos later skipped or failed count too.
  ++shown_[static_cast<size_t>(video.kind)];
  onScreen_ = std::move(video);
}

void HouseVideoNetwork::pump(double realNow) {
  if (readyAt_ && *readyAt_ <= realNow) {
    ready_ = true;
    readyAt_.reset();
  }
  // Example: a video that ended at 12.0 with a readyDelay of 0.5 is entered as 12.5 and leaves the
  // map at the first pump at or after 12.5.
  std::erase_if(reloading_, [realNow](const auto& entry) { return entry.second <= realNow; });
  // Done before the drain, so a video that runs out in this pump also delivers its result in this
  // pump.
  if (onScreen_ && realNow - onScreen_->openedAt >= length(onScreen_->kind)) {
    end(ShowResult::Finished, realNow);
  }
  results_.drain(delivering_);
  // A callback may call show() or end a video from here: new results go to the queue's own vector,
  // not the one being walked, and wait for the next pump.
  for (Result& r : delivering_) {
    if (r.callback) r.callback(r.result);
  }
}

void HouseVideoNetwork::setFills(bool fills) {
  if (fills == fills_) return;
  fills_ = fills;
  // Back on: the network needs its start-up delay again before it has videos.
  ready_ = false;
  // Cancels a start-up still under way. Example: initialized at 0, off at 0.2 and on at 1.0 gives
  // readiness at 1.5, not 0.5. A video already on screen plays on.
  readyAt_.reset();
  if (fills && initialized_) readyAt_ = clock_() + timings_.readyDelay;
}

std::optional<FullScreenView> HouseVideoNetwork::fullScreen() const {
  if (!onScreen_) return std::nullopt;
  FullScreenView view;
  view.kind = onScreen_->kind;
  view.elapsed = clock_() - onScreen_->openedAt;
  if (onScreen_->kind == AdKind::Video) {
    // Example: 1.2 s in, 1.8 s remain. From 3.0 s on, max() yields exactly 0, which makes the
    // equality test below reliable.
    view.countdown = std::max(0.0, timings_.videoSkippableAfter - view.elapsed);
    view.closable = view.countdown == 0;
  } else {
    view.countdown = std::max(0.0, timings_.rewardedLength - view.elapsed);
  }
  return view;
}

bool HouseVideoNetwork::finish() {
  if (!onScreen_) return false;
  end(ShowResult::Finished, clock_());
  return true;
}

bool HouseVideoNetwork::skip() {
  // Asks the same view the screen is drawn from, so skipping works exactly when the view says
  // closable.
  const std::optional<FullScreenView> view = fullScreen();
  if (!view || !view->closable) return false;
  end(ShowResult::Skipped, clock_());
  return true;
}

bool HouseVideoNetwork::fail() {
  if (!onScreen_) return false;
  end(ShowResult::Failed, clock_());
  return true;
}

int HouseVideoNetwork::shown(AdKind kind) const {
  return shown_[static_cast<size_t>(kind)];
}

std::optional<std::string> HouseVideoNetwork::placementOnScreen() const {
  if (!onScreen_) return std::nullopt;
  return onScreen_->placement;
}

double HouseVideoNetwork::length(AdKind kind) const {
  return kind == AdKind::Video ? timings_.videoLength : timings_.rewardedLength;
}

void HouseVideoNetwork::end(ShowResult result, double now) {
  // Needs a video on screen; callers check first. It is moved out before the reset because the
  // placement and callback are still needed below.
  OnScreen ending = std::move(*onScreen_);
  onScreen_.reset();
  reloading_[ending.placement] = now + timings_.readyDelay;
  results_.push({std::move(ending.callback), result});
}

}  // namespace sb
