/*
 * Simulates an ad network with a clock and a few flags. Requests and shows change state and queue
 * events; pump() finishes the loads that are due, ends a rewarded video that has run its length,
 * and then hands the queued events to the listener. Banners and interstitials live in units_ under
 * handles from 1 up, while handle 0 stands for the shared rewarded video. One optional, onScreen_,
 * holds the full-screen ad, so at most one is open, and both ways of opening check it first.
 */
#include "platform/services/house_ad_network.h"

#include <algorithm>
#include <utility>

namespace sb {

namespace {

// Every size other than the standard banner is counted as a rectangle.
AdKind bannerKind(AdSize size) {
  return size == kStandardBanner ? AdKind::Banner : AdKind::Rectangle;
}

// Meant for the two full-screen kinds; a banner kind would come out as an interstitial.
AdFormat formatOf(AdKind kind) {
  return kind == AdKind::Rewarded ? AdFormat::RewardedVideo : AdFormat::Interstitial;
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(RealClock clock, HouseAdTimings timings)
    : clock_(std::move(clock)), timings_(std::move(timings)) {}

// ---------------------------------------------------------------------------------------------
// Set-up and banners

void HouseAdNetwork::initialize(std::string_view appId) {
  appId_ = appId;
  // Loads look at this flag when they are requested, so one queued earlier still fails after
  // initialisation.
  initialized_ = true;
}

void HouseAdNetwork::setListener(Listener listener) {
  listener_ = std::move(listener);
}

AdHandle HouseAdNetwork::createBanner(std::string_view adUnitId, AdSize size, AdAnchor anchor) {
  Unit unit;
  unit.handle = nextHandle_++;
  unit.format = AdFormat::Banner;
  unit.adUnitId = adUnitId;
  unit.size = size;
  unit.anchor = anchor;
  units_.push_back(std::move(unit));
  // The handle is returned by value; a pointer from find() would not survive the next push_back()
  // that makes the vector grow.
  return units_.back().handle;
}

AdHandle HouseAdNetwork::createInterstitial(std::string_view adUnitId) {
  Unit unit;
  unit.handle = nextHandle_++;
  unit.format = AdFormat::Interstitial;
  unit.adUnitId = adUnitId;
  units_.push_back(std::move(unit));
  return units_.back().handle;
}

void HouseAdNetwork::load(AdHandle ad, const AdRequest& request) {
  const Unit* unit = find(ad);
  if (!unit) return;
  requestLoad(ad, request, unit->adUnitId);
}

bool HouseAdNetwork::isLoaded(AdHandle ad) const {
  const Unit* unit = find(ad);
  return unit && unit->loaded;
}

void HouseAdNetwork::show(AdHandle ad) {
  Unit* unit = find(ad);
  if (!unit) return;
  if (unit->format == AdFormat::Banner) {
    // Counts only the change from hidden to visible. A loaded banner that is hidden and shown
    // again adds one; calling show() on a visible banner adds nothing.
    if (unit->hidden && unit->loaded) ++shown_[static_cast<size_t>(bannerKind(unit->size))];
    unit->hidden = false;
    return;
  }
  if (!unit->loaded || onScreen_) return;
  unit->loaded = false;  // an interstitial is shown once per load
  open(AdKind::Interstitial, ad);
}

void HouseAdNetwork::hide(AdHandle ad) {
  Unit* unit = find(ad);
  if (unit && unit->format == AdFormat::Banner) unit->hidden = true;
}

// Dropping the pending loads keeps finishLoad() valid, since it looks up the handle without a null
// check. An interstitial already on screen stays there, because onScreen_ has its own copy of the
// kind and handle, and its Closed event still follows.
void HouseAdNetwork::destroy(AdHandle ad) {
  std::erase_if(units_, [ad](const Unit& u) { return u.handle == ad; });
  std::erase_if(pendingLoads_, [ad](const PendingLoad& p) { return p.ad == ad; });
}

// ---------------------------------------------------------------------------------------------
// The rewarded video

void HouseAdNetwork::loadRewardedVideo(const AdRequest& request, std::string_view adUnitId) {
  requestLoad(0, request, adUnitId);
}

bool HouseAdNetwork::isRewardedVideoLoaded() const {
  return rewardedLoaded_;
}

void HouseAdNetwork::showRewardedVideo() {
  if (!rewardedLoaded_ || onScreen_) return;
  // The ad is used up on opening, so another load can be requested while this video plays.
  rewardedLoaded_ = false;
  open(AdKind::Rewarded, 0);
  emit(AdEventType::Started, AdFormat::RewardedVideo, 0);
}

// ---------------------------------------------------------------------------------------------
// Loads and the passing of time

void HouseAdNetwork::requestLoad(AdHandle ad, const AdRequest& request, std::string_view adUnitId) {
  lastRequest_ = request;
  lastAdUnit_ = adUnitId;
  PendingLoad load;
  load.ad = ad;
  load.due = clock_();
  if (!initialized_) {
    load.message = "network not initialised";
  } else if (adUnitId.empty()) {
    load.message = "no ad unit id";
  } else {
    load.due += timings_.loadDelay;
    // The fill setting is taken now, so a later setFills() does not change loads already under
    // way.
    load.fills = fills_;
    if (!fills_) load.message = "no fill";
  }
  pendingLoads_.push_back(std::move(load));
}

void HouseAdNetwork::finishLoad(const PendingLoad& load) {
  const AdFormat format = load.ad == 0 ? AdFormat::RewardedVideo : find(load.ad)->format;
  if (!load.fills) {
    // A failed load leaves the loaded flag alone, so an ad fetched earlier can still be shown.
    emit(AdEventType::FailedToLoad, format, load.ad, load.message);
    return;
  }
  if (load.ad == 0) {
    rewardedLoaded_ = true;
  } else {
    Unit& unit = *find(load.ad);
    // Taken before loaded is set, so refreshing a banner that is already on screen does not count
    // as another showing.
    const bool wasVisible = unit.loaded && !unit.hidden;
    unit.loaded = true;
    if (format == AdFormat::Banner && !unit.hidden && !wasVisible) {
      ++shown_[static_cast<size_t>(bannerKind(unit.size))];
    }
  }
  emit(AdEventType::Loaded, format, load.ad);
}

void HouseAdNetwork::pump(double realNow) {
  // Loads in request order; destroy() has already dropped those of destroyed ads.
  for (size_t i = 0; i < pendingLoads_.size();) {
    if (pendingLoads_[i].due <= realNow) {
      // The load is moved out and erased before it is finished. The index stays put because the
      // next entry has slid into its place.
      const PendingLoad load = std::move(pendingLoads_[i]);
      pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
      finishLoad(load);
    } else {
      ++i;
    }
  }
  // With the default length of 5, a video opened at 20.0 ends at the first pump() given 25.0 or
  // later. Its Rewarded and Closed events are queued before the drain below, so they go out in
  // this same call.
  if (onScreen_ && onScreen_->kind == AdKind::Rewarded &&
      realNow - onScreen_->openedAt >= timings_.rewardedLength) {
    endFullScreen(true);
  }
  // The queue is drained even without a listener, so events do not pile up for one set later.
  events_.drain(delivering_);
  if (delivering_.empty() || !listener_) return;
  // A copy, so that a listener that replaces itself does not destroy the function it runs in.
  const Listener listener = listener_;
  for (const AdEvent& event : delivering_) listener(event);
}

// ---------------------------------------------------------------------------------------------
// The full-screen ad

void HouseAdNetwork::open(AdKind kind, AdHandle ad) {
  onScreen_ = OnScreen{kind, ad, clock_()};
  ++shown_[static_cast<size_t>(kind)];
  emit(AdEventType::Opening, formatOf(kind), ad);
}

// Needs an ad on screen. The interstitial never pays out, even when finish() passes true, and a
// reward is queued ahead of Closed so the listener learns of it first.
void HouseAdNetwork::endFullScreen(bool rewarded) {
  const OnScreen ending = *onScreen_;
  onScreen_.reset();
  if (rewarded && ending.kind == AdKind::Rewarded) {
    AdEvent event;
    event.type = AdEventType::Rewarded;
    event.format = AdFormat::RewardedVideo;
    event.rewardType = timings_.rewardType;
    event.rewardAmount = timings_.rewardAmount;
    events_.push(std::move(event));
  }
  emit(AdEventType::Closed, formatOf(ending.kind), ending.ad);
}

double HouseAdNetwork::elapsed() const {
  return onScreen_ ? clock_() - onScreen_->openedAt : 0;
}

std::optional<FullScreenView> HouseAdNetwork::fullScreen() const {
  if (!onScreen_) return std::nullopt;
  FullScreenView view;
  view.kind = onScreen_->kind;
  view.elapsed = elapsed();
  const double until = onScreen_->kind == AdKind::Rewarded ? timings_.rewardedLength
                                                           : timings_.interstitialClosableAfter;
  // Clamping makes the comparison with zero below exact. With the default 2.0, an interstitial at
  // 1.5 seconds has 0.5 left and cannot be closed; at 2.3 the raw -0.3 becomes 0 and it can.
  view.countdown = std::max(0.0, until - view.elapsed);
  view.closable = onScreen_->kind == AdKind::Interstitial && view.countdown == 0;
  return view;
}

// Does not wait for the countdown: the ad ends now, as if watched through.
bool HouseAdNetwork::finish() {
  if (!onScreen_) return false;
  endFullScreen(true);
  return true;
}

bool HouseAdNetwork::skip() {
  if (!onScreen_) return false;
  if (onScreen_->kind == AdKind::Interstitial) return close();
  endFullScreen(false);
  return true;
}

// Unlike skip(), this ends an interstitial even before its close button is due.
bool HouseAdNetwork::fail() {
  if (!onScreen_) return false;
  endFullScreen(false);
  return true;
}

bool HouseAdNetwork::close() {
  const std::optional<FullScreenView> view = fullScreen();
  // A rewarded video is never closable in the view, so this refuses it at any time.
  if (!view || !view->closable) return false;
  endFullScreen(false);
  return true;
}

bool HouseAdNetwork::leaveApplication() {
  if (!onScreen_) return false;
  // Only an event: the ad stays up and its time keeps running while the player is away.
  emit(AdEventType::LeftApplication, formatOf(onScreen_->kind), onScreen_->ad);
  return true;
}

// ---------------------------------------------------------------------------------------------
// What is on screen and the counters

std::vector<BannerView> HouseAdNetwork::visibleBanners() const {
  std::vector<BannerView> out;
  for (const Unit& unit : units_) {
    if (unit.format == AdFormat::Banner && unit.loaded && !unit.hidden) {
      out.push_back({unit.handle, unit.size, unit.anchor});
    }
  }
  return out;
}

int HouseAdNetwork::shown(AdKind kind) const {
  return shown_[static_cast<size_t>(kind)];
}

void HouseAdNetwork::setFills(bool fills) {
  fills_ = fills;
}

// ---------------------------------------------------------------------------------------------
// Helpers

HouseAdNetwork::Unit* HouseAdNetwork::find(AdHandle ad) {
  auto it =
      std::find_if(units_.begin(), units_.end(), [ad](const Unit& u) { return u.handle == ad; });
  return it == units_.end() ? nullptr : &*it;
}

const HouseAdNetwork::Unit* HouseAdNetwork::find(AdHandle ad) const {
  // The cast is sound because the other overload only searches, and the result becomes const again
  // on return.
  return const_cast<HouseAdNetwork*>(this)->find(ad);
}

void HouseAdNetwork::emit(AdEventType type, AdFormat format, AdHandle ad, std::string message) {
  AdEvent event;
  event.type = type;
  event.format = format;
  event.ad = ad;
  event.message = std::move(message);
  events_.push(std::move(event));
}

}  // namespace sb
