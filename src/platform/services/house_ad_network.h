#pragma once
// HouseAdNetwork: the stand-in for the first ad network. It serves its own "house" ads: no
// traffic, no SDK, the same events and timings every run, so scenarios and tests can rely on
// them.
//
// Timings (real seconds, read from the clock it is given): a load finishes loadDelay after the
// request — Loaded when the network fills, else FailedToLoad with a message. The interstitial is
// full screen and gets its close button after interstitialClosableAfter. The rewarded video is full
// screen with a countdown of rewardedLength, then Rewarded (rewardType, rewardAmount), then Closed.
// A load result changes isLoaded() at the pump() that delivers its event.
//
// Ending the full-screen ad (AdScreen): finish plays it to its end; skip closes the interstitial
// once closable and gives up the rewarded video at any time (no reward); fail breaks either off
// (Closed, no reward); close is the interstitial's close button, once closable (the rewarded video
// has none; it closes itself).
//
// Main thread only. Costs nothing between events: pump() with nothing due neither allocates nor
// calls out.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_screen.h"
#include "platform/services/banner_ad_network.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/service_types.h"

namespace sb {

struct HouseAdTimings {
  double loadDelay = 0.5;
  double interstitialClosableAfter = 2.0;
  double rewardedLength = 5.0;
  std::string rewardType = "coins";
  double rewardAmount = 10;
};

class HouseAdNetwork final : public BannerAdNetwork, public AdScreen {
 public:
  explicit HouseAdNetwork(RealClock clock, HouseAdTimings timings = {});

  // BannerAdNetwork
  void initialize(std::string_view appId) override;
  void setListener(Listener listener) override;
  AdHandle createBanner(std::string_view adUnitId, AdSize size, AdAnchor anchor) override;
  AdHandle createInterstitial(std::string_view adUnitId) override;
  void load(AdHandle ad, const AdRequest& request) override;
  bool isLoaded(AdHandle ad) const override;
  void show(AdHandle ad) override;
  void hide(AdHandle ad) override;
  void destroy(AdHandle ad) override;
  void loadRewardedVideo(const AdRequest& request, std::string_view adUnitId) override;
  bool isRewardedVideoLoaded() const override;
  void showRewardedVideo() override;
  void pump(double realNow) override;

  // AdScreen
  std::vector<BannerView> visibleBanners() const override;
  std::optional<FullScreenView> fullScreen() const override;
  bool finish() override;
  bool skip() override;
  bool fail() override;
  bool close() override;
  int shown(AdKind kind) const override;
  void setFills(bool fills) override;

  // The player taps the full-screen ad and leaves for its store page: LeftApplication. Returns
  // whether a full-screen ad was up.
  bool leaveApplication();

  // What the last load request of any ad carried, and for which ad unit; for tests.
  const AdRequest& lastRequest() const { return lastRequest_; }
  const std::string& lastAdUnit() const { return lastAdUnit_; }
  const std::string& appId() const { return appId_; }

 private:
  struct Unit {
    AdHandle handle = 0;
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    AdSize size;
    AdAnchor anchor = AdAnchor::Bottom;
    bool loaded = false;
    bool hidden = false;
  };
  // A load that finishes at `due`; ad 0 is the rewarded video.
  struct PendingLoad {
    double due = 0;
    AdHandle ad = 0;
    bool fills = false;
    std::string message;
  };
  struct OnScreen {
    AdKind kind = AdKind::Interstitial;
    AdHandle ad = 0;
    double openedAt = 0;
  };

  Unit* find(AdHandle ad);
  const Unit* find(AdHandle ad) const;
  void requestLoad(AdHandle ad, const AdRequest& request, std::string_view adUnitId);
  void finishLoad(const PendingLoad& load);
  void open(AdKind kind, AdHandle ad);
  void endFullScreen(bool rewarded);
  void emit(AdEventType type, AdFormat format, AdHandle ad, std::string message = {});
  double elapsed() const;

  RealClock clock_;
  HouseAdTimings timings_;
  Listener listener_;
  bool initialized_ = false;
  bool fills_ = true;
  std::string appId_;
  AdHandle nextHandle_ = 1;
  std::vector<Unit> units_;  // creation order
  bool rewardedLoaded_ = false;
  std::vector<PendingLoad> pendingLoads_;
  std::optional<OnScreen> onScreen_;
  std::array<int, kAdKindCount> shown_{};
  AdRequest lastRequest_;
  std::string lastAdUnit_;
  MainThreadQueue<AdEvent> events_;
  std::vector<AdEvent> delivering_;  // reused by pump()
};

}  // namespace sb
