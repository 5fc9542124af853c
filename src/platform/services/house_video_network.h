#pragma once
// HouseVideoNetwork: the stand-in for the second ad network. Serves its own videos, no traffic.
//
// Placements: the default one (kDefaultPlacement, counted as AdKind::Video) is skippable after
// videoSkippableAfter and ends by itself after videoLength with Finished; any other placement the
// game names (for example "rewardedVideo", counted as AdKind::SecondRewarded) cannot be skipped
// and ends by itself after rewardedLength with Finished. The network is ready readyDelay after
// initialize() (or after fills is switched back on) while it fills; a placement that was shown is
// ready again readyDelay after its video ended. Nothing is ready while a video is up.
//
// Ending the video (AdScreen): finish → Finished; skip and close (its skip button) → Skipped,
// only on the default placement once skippable; fail → Failed. Results reach the show's callback
// at the next pump(). Readiness changes at pump() too, so it holds for a whole frame.
//
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_screen.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/service_types.h"
#include "platform/services/video_ad_network.h"

namespace sb {

inline constexpr std::string_view kDefaultPlacement = "video";

struct HouseVideoTimings {
  double readyDelay = 0.5;
  double videoSkippableAfter = 3.0;
  double videoLength = 5.0;
  double rewardedLength = 5.0;
};

class HouseVideoNetwork final : public VideoAdNetwork, public AdScreen {
 public:
  explicit HouseVideoNetwork(RealClock clock, HouseVideoTimings timings = {});

  // VideoAdNetwork
  void initialize(std::string_view gameId, bool testMode) override;
  bool isReady() const override;
  bool isReady(std::string_view placementId) const override;
  void show() override;
  void show(std::string_view placementId, ShowOptions options) override;
  void pump(double realNow) override;

  // AdScreen (this network has no banners)
  std::vector<BannerView> visibleBanners() const override { return {}; }
  std::optional<FullScreenView> fullScreen() const override;
  bool finish() override;
  bool skip() override;
  bool fail() override;
  bool close() override { return skip(); }
  int shown(AdKind kind) const override;
  void setFills(bool fills) override;

  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  // The placement of the video up now, if any.
  std::optional<std::string> placementOnScreen() const;

 private:
  struct OnScreen {
    std::string placement;
    AdKind kind = AdKind::Video;
    double openedAt = 0;
    std::function<void(ShowResult)> callback;
  };
  struct Result {
    std::function<void(ShowResult)> callback;
    ShowResult result = ShowResult::Failed;
  };

  double length(AdKind kind) const;
  // Takes the video off screen at `now` and queues its result.
  void end(ShowResult result, double now);

  RealClock clock_;
  HouseVideoTimings timings_;
  bool initialized_ = false;
  bool testMode_ = false;
  bool fills_ = true;
  std::string gameId_;
  bool ready_ = false;
  std::optional<double> readyAt_;  // when the network becomes ready, while it is not
  // Placements waiting to be ready again after their video, by the time they will be.
  std::map<std::string, double, std::less<>> reloading_;
  std::optional<OnScreen> onScreen_;
  std::array<int, kAdKindCount> shown_{};
  MainThreadQueue<Result> results_;
  std::vector<Result> delivering_;  // reused by pump()
};

}  // namespace sb
