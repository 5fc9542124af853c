#pragma once
// BannerAdNetwork: what the game uses of the first ad network — banners, one interstitial per
// handle and the network's single shared rewarded video. HouseAdNetwork is the stand-in; a real
// SDK's adapter implements the same calls.
//
// Main thread only. Loads and shows finish later; what happens is reported through the listener,
// always from inside pump(), between frames, never from inside the call that caused it.

#include <functional>
#include <string_view>

#include "platform/services/ad_types.h"

namespace sb {

class BannerAdNetwork {
 public:
  using Listener = std::function<void(const AdEvent&)>;

  virtual ~BannerAdNetwork() = default;

  // Starts the network with the application id. Loads issued before this fail.
  virtual void initialize(std::string_view appId) = 0;

  // The one receiver of every event (replaces the previous one; an empty function drops them).
  virtual void setListener(Listener listener) = 0;

  // Creates a banner of `size` at `anchor` for the ad unit; not loaded, not hidden.
  virtual AdHandle createBanner(std::string_view adUnitId, AdSize size, AdAnchor anchor) = 0;
  // Creates an interstitial for the ad unit; not loaded.
  virtual AdHandle createInterstitial(std::string_view adUnitId) = 0;

  // Requests an ad for a banner or an interstitial; Loaded or FailedToLoad follows. A banner that
  // is not hidden appears once loaded.
  virtual void load(AdHandle ad, const AdRequest& request) = 0;
  // Whether the banner or interstitial holds an ad ready to show.
  virtual bool isLoaded(AdHandle ad) const = 0;
  // Banner: clears its hidden flag (it is on screen while loaded). Interstitial: opens it full
  // screen when loaded and nothing else is full screen; an interstitial is shown once per load.
  virtual void show(AdHandle ad) = 0;
  // Banner: takes it off screen and keeps its ad. No effect on an interstitial.
  virtual void hide(AdHandle ad) = 0;
  // Releases a banner or interstitial; the handle is invalid afterwards (later calls do nothing).
  virtual void destroy(AdHandle ad) = 0;

  // Requests the shared rewarded video for the ad unit; Loaded or FailedToLoad follows.
  virtual void loadRewardedVideo(const AdRequest& request, std::string_view adUnitId) = 0;
  virtual bool isRewardedVideoLoaded() const = 0;
  // Opens the rewarded video when loaded and nothing else is full screen: Opening, Started, then
  // (if watched to the end) Rewarded, then Closed. Shown once per load.
  virtual void showRewardedVideo() = 0;

  // Delivers the events that are due at `realNow` (real seconds, the clock the network was given).
  // The engine calls it on the main thread between frames.
  virtual void pump(double realNow) = 0;
};

}  // namespace sb
