#pragma once
// AdScreen: what a stand-in ad network puts on the screen, for the renderer to draw and for a
// scenario (or a player's tap on its close button) to end. Real networks draw their own ads, so
// this is not part of the network interfaces.
//
// Main thread only. Ending an ad queues its events; they arrive at the next pump().

#include <array>
#include <optional>
#include <vector>

#include "platform/services/ad_types.h"

namespace sb {

class AdScreen {
 public:
  virtual ~AdScreen() = default;

  // Banners on screen now (loaded and not hidden), in creation order.
  virtual std::vector<BannerView> visibleBanners() const = 0;
  // The full-screen ad up now, if any, as of the clock.
  virtual std::optional<FullScreenView> fullScreen() const = 0;

  // Each returns whether it ended the full-screen ad; false when none is up or the ad does not
  // allow it (then nothing changes).
  // The ad plays to its end: a rewarded ad pays out.
  virtual bool finish() = 0;
  // The player skips it: allowed once the ad is closable; no payout.
  virtual bool skip() = 0;
  // The ad breaks off while playing; no payout.
  virtual bool fail() = 0;
  // The player taps the close button: allowed once the ad is closable.
  virtual bool close() = 0;

  // Ads of `kind` shown since the network was made. A banner counts each time it appears.
  virtual int shown(AdKind kind) const = 0;

  // Whether load requests fill (true when made). Decided when each request is made.
  virtual void setFills(bool fills) = 0;
};

}  // namespace sb
