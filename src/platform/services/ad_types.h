#pragma once
// Values shared by the two ad network interfaces, their stand-ins and whoever draws the ads:
// sizes, anchors, the kinds of ad counted, the request, the first network's events, the second
// network's show results and the description of a full-screen ad on screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// Size of a banner in density-independent pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kStandardBanner{320, 50};
inline constexpr AdSize kMediumRectangle{300, 250};

// Where a banner sits on the screen.
enum class AdAnchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner's rectangle on a screen of the given size, in the same units; x right, y down.
struct AdRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const AdRect&) const = default;
};
// Places a banner of `size` at `anchor` on a screenWidth × screenHeight screen (centred along an
// edge for Top and Bottom, in the middle for Center).
AdRect placeBanner(AdSize size, AdAnchor anchor, int screenWidth, int screenHeight);

// Every kind of ad that is counted when shown. Banner and Rectangle are the first network's
// 320×50 and other-sized banners; Video and SecondRewarded are the second network's default and
// named placements.
enum class AdKind { Banner, Rectangle, Interstitial, Rewarded, Video, SecondRewarded };
inline constexpr int kAdKindCount = 6;
// "banner", "rectangle", "interstitial", "rewarded", "video", "second-rewarded".
std::string_view adKindName(AdKind kind);
// The kind with that name, or nothing for an unknown name.
std::optional<AdKind> adKindFromName(std::string_view name);

// A first-network load request. Test devices get test ads from a real network; the stand-in
// keeps them only so that tests can see what was asked.
struct AdRequest {
  std::vector<std::string> testDevices;
};

// Builds a request step by step, as the game's load operations do.
class AdRequestBuilder {
 public:
  AdRequestBuilder& addTestDevice(std::string_view id) {
    request_.testDevices.emplace_back(id);
    return *this;
  }
  AdRequest build() const { return request_; }

 private:
  AdRequest request_;
};

// Identifies a banner or interstitial of the first network. 0 is never a valid handle.
using AdHandle = int;

// What the first network reports. The rewarded video uses all of them; banners and the
// interstitial report Loaded, FailedToLoad, Opening and Closed.
enum class AdEventType {
  Loaded,
  FailedToLoad,
  Opening,
  Started,
  Rewarded,
  Closed,
  LeftApplication
};

// Which ad an event is about.
enum class AdFormat { Banner, Interstitial, RewardedVideo };

struct AdEvent {
  AdEventType type = AdEventType::Loaded;
  AdFormat format = AdFormat::RewardedVideo;
  AdHandle ad = 0;          // the banner or interstitial; 0 for the rewarded video
  std::string message;      // FailedToLoad: why
  std::string rewardType;   // Rewarded: what the network pays out ("coins")
  double rewardAmount = 0;  // Rewarded: how much the network says it pays
};

// How a second-network video ended.
enum class ShowResult { Failed, Skipped, Finished };

// A banner that is on screen now.
struct BannerView {
  AdHandle ad = 0;
  AdSize size;
  AdAnchor anchor = AdAnchor::Bottom;
};

// The full-screen ad on screen now, as the renderer draws it and a scenario ends it.
struct FullScreenView {
  AdKind kind = AdKind::Interstitial;
  double elapsed = 0;     // real seconds since it opened
  double countdown = 0;   // real seconds until it ends by itself or its close button appears
  bool closable = false;  // a close (or skip) button is there for the player
};

}  // namespace sb
