// The first ad network's stand-in: load timings and fill, banners on screen, the interstitial's
// close button, the rewarded video's countdown and events, all on a clock the test moves.

#include <gtest/gtest.h>

#include <vector>

#include "platform/services/house_ad_network.h"

namespace sb {
namespace {

// Runs the network on a clock that moves only when a test says so, and collects the delivered
// events in order. Tests often clear `events` after a load, so that later checks see only what
// followed.
class HouseAdNetworkTest : public ::testing::Test {
 protected:
  HouseAdNetworkTest() : net([this] { return now; }) {
    net.setListener([this](const AdEvent& e) { events.push_back(e); });
    net.initialize("app-1");
  }

  // Moves the clock to `t` and lets the engine pump, as between two frames.
  void at(double t) {
    // The clock moves before the pump, so the callback and the pump's argument agree on the time.
    // Calling at(now) moves nothing and just delivers what is waiting.
    now = t;
    net.pump(now);
  }
  std::vector<AdEventType> types() const {
    std::vector<AdEventType> out;
    for (const AdEvent& e : events) out.push_back(e.type);
    return out;
  }

  // Declared before `net` because members are initialised in this order; the clock callback then
  // never reads an unset value, even during the network's construction.
  double now = 100;
  HouseAdNetwork net;
  std::vector<AdEvent> events;
};

using T = AdEventType;

// Runs every case on a fresh network and clock, so no load or event carries over from one to the
// next.
TEST(HouseAdNetworkLoads, FinishHalfASecondAfterTheRequestFilledOrNot) {
  enum class What { Banner, Rectangle, Interstitial, Rewarded };
  struct Case {
    What what;
    bool fills;
  };
  for (const Case c :
       {Case{What::Banner, true}, Case{What::Banner, false}, Case{What::Rectangle, true},
        Case{What::Interstitial, true}, Case{What::Interstitial, false}, Case{What::Rewarded, true},
        Case{What::Rewarded, false}}) {
    // The trace packs the case into one number: the tens are the kind and the units tell whether
    // it fills, so a filled interstitial shows as 21.
    SCOPED_TRACE(static_cast<int>(c.what) * 10 + c.fills);
    double now = 7;
    HouseAdNetwork net([&now] { return now; });
    std::vector<AdEvent> events;
    net.setListener([&](const AdEvent& e) { events.push_back(e); });
    net.initialize("app");
    net.setFills(c.fills);
    // The rewarded video has no handle, so `ad` stays 0 for it. The code below uses that to pick
    // the calls, and the event is expected to carry 0 as well.
    AdHandle ad = 0;
    switch (c.what) {
      case What::Banner:
        ad = net.createBanner("b", kStandardBanner, AdAnchor::Bottom);
        break;
      case What::Rectangle:
        ad = net.createBanner("r", kMediumRectangle, AdAnchor::Top);
        break;
      case What::Interstitial:
        ad = net.createInterstitial("i");
        break;
      case What::Rewarded:
        break;
    }
    if (ad) {
      net.load(ad, {});
    } else {
      net.loadRewardedVideo({}, "rv");
    }
    auto loaded = [&] { return ad ? net.isLoaded(ad) : net.isRewardedVideoLoaded(); };
    // The assignment inside the call sets the clock and passes the same time on. The load began at
    // 7, so 7.49 is just too early and 7.5 is exactly half a second.
    net.pump(now = 7.49);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(loaded());
    net.pump(now = 7.5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.fills ? T::Loaded : T::FailedToLoad);
    EXPECT_EQ(events[0].ad, ad);
    // A reason accompanies a failure and only a failure: the message is empty exactly when the ad
    // fills.
    EXPECT_EQ(events[0].message.empty(), c.fills);
    EXPECT_EQ(loaded(), c.fills);
    // A much later pump must not report the finished request again.
    net.pump(now = 12);
    EXPECT_EQ(events.size(), 1u) << "one event per request";
  }
}

TEST_F(HouseAdNetworkTest, RequestsCarryTheirTestDevicesAndAdUnit) {
  net.loadRewardedVideo(AdRequestBuilder().addTestDevice("feed").build(), "unit-7");
  // Both values can be read right after the call; no pump is needed.
  EXPECT_EQ(net.lastAdUnit(), "unit-7");
  ASSERT_EQ(net.lastRequest().testDevices.size(), 1u);
  EXPECT_EQ(net.lastRequest().testDevices[0], "feed");
}

TEST_F(HouseAdNetworkTest, LoadBeforeInitialiseOrWithoutAdUnitFailsWithAReason) {
  // The fixture's network is already initialised, so the first failure needs a new one.
  HouseAdNetwork fresh([this] { return now; });
  std::vector<AdEvent> got;
  fresh.setListener([&](const AdEvent& e) { got.push_back(e); });
  fresh.loadRewardedVideo({}, "rv");
  fresh.initialize("app");
  fresh.loadRewardedVideo({}, "");
  // The clock has not moved since the requests, so both failures come with the next pump and do
  // not wait out the half second of a normal load.
  fresh.pump(now);
  ASSERT_EQ(got.size(), 2u);
  for (const AdEvent& e : got) {
    EXPECT_EQ(e.type, T::FailedToLoad);
    EXPECT_FALSE(e.message.empty());
  }
  EXPECT_FALSE(fresh.isRewardedVideoLoaded());
}

TEST_F(HouseAdNetworkTest, EventsArriveOnlyThroughPump) {
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  // Drops the Loaded event, so the list below holds only what showing the video brings.
  events.clear();
  net.showRewardedVideo();
  EXPECT_TRUE(events.empty()) << "nothing is delivered from inside the call";
  // Time stands still here; the pump alone releases the two events.
  at(now);
  EXPECT_EQ(types(), (std::vector{T::Opening, T::Started}));
}

TEST_F(HouseAdNetworkTest, BannersAppearWhenLoadedAndNotHiddenAndCountEachAppearance) {
  const AdHandle banner = net.createBanner("b", kStandardBanner, AdAnchor::Bottom);
  const AdHandle rect = net.createBanner("r", kMediumRectangle, AdAnchor::Center);
  // The game's start-up: load both, hide both at once.
  net.load(banner, {});
  net.load(rect, {});
  // Hiding comes while the loads are still pending and must be remembered: when they finish,
  // nothing appears and nothing is counted.
  net.hide(banner);
  net.hide(rect);
  at(now + 0.5);
  EXPECT_TRUE(net.visibleBanners().empty());
  EXPECT_EQ(net.shown(AdKind::Banner), 0);

  net.show(banner);
  // Showing and hiding take effect at once, without a pump; only events wait for one.
  ASSERT_EQ(net.visibleBanners().size(), 1u);
  EXPECT_EQ(net.visibleBanners()[0].ad, banner);
  EXPECT_EQ(net.visibleBanners()[0].size, kStandardBanner);
  EXPECT_EQ(net.visibleBanners()[0].anchor, AdAnchor::Bottom);
  net.show(banner);  // already up: not a new appearance
  EXPECT_EQ(net.shown(AdKind::Banner), 1);
  net.hide(banner);
  net.show(banner);
  net.show(rect);
  // The banner appeared on its first show and again after the hide, which makes 2. The repeated
  // show in between adds nothing, and the rectangle has a count of its own.
  EXPECT_EQ(net.shown(AdKind::Banner), 2);
  EXPECT_EQ(net.shown(AdKind::Rectangle), 1);
  EXPECT_EQ(net.visibleBanners().size(), 2u);

  // Destroying a visible banner also takes it off the screen, which leaves the rectangle alone.
  net.destroy(banner);
  net.show(banner);  // a destroyed handle does nothing
  ASSERT_EQ(net.visibleBanners().size(), 1u);
  EXPECT_EQ(net.visibleBanners()[0].ad, rect);
}

TEST_F(HouseAdNetworkTest, BannerShownBeforeItsLoadAppearsWhenTheLoadFinishes) {
  const AdHandle banner = net.createBanner("b", kStandardBanner, AdAnchor::Top);
  // A show before the load is kept as a wish: nothing is visible until the load finishes, and the
  // appearance is counted then, once.
  net.show(banner);
  net.load(banner, {});
  EXPECT_TRUE(net.visibleBanners().empty());
  at(now + 0.5);
  EXPECT_EQ(net.visibleBanners().size(), 1u);
  EXPECT_EQ(net.shown(AdKind::Banner), 1);
}

TEST_F(HouseAdNetworkTest, DestroyedBannerReportsNothingOfItsPendingLoad) {
  const AdHandle banner = net.createBanner("b", kStandardBanner, AdAnchor::Top);
  net.load(banner, {});
  net.destroy(banner);
  // One second is past the half second a load takes, so a load that survived its banner would have
  // reported by now.
  at(now + 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(HouseAdNetworkTest, InterstitialGetsItsCloseButtonAfterTwoSeconds) {
  const AdHandle inter = net.createInterstitial("i");
  net.load(inter, {});
  at(now + 0.5);
  events.clear();
  // Taken after the load's half second, so the times below count from the moment the ad opens.
  const double opened = now;
  net.show(inter);
  EXPECT_FALSE(net.isLoaded(inter)) << "shown once per load";
  EXPECT_EQ(net.shown(AdKind::Interstitial), 1);

  at(opened + 1.9);
  auto view = net.fullScreen();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->kind, AdKind::Interstitial);
  EXPECT_FALSE(view->closable);
  // Two seconds less 1.9 leaves 0.1; the tolerance absorbs floating-point rounding.
  EXPECT_NEAR(view->countdown, 0.1, 1e-9);
  // Neither call may end the ad before its close button is there, and a refused call leaves it on
  // screen.
  EXPECT_FALSE(net.close());
  EXPECT_FALSE(net.skip());
  EXPECT_TRUE(net.fullScreen());

  // The limit is inclusive: at exactly 2.0 s the ad can be closed.
  at(opened + 2.0);
  EXPECT_TRUE(net.fullScreen()->closable);
  EXPECT_TRUE(net.close());
  EXPECT_FALSE(net.fullScreen());
  // close() has removed the view already, but its Closed event is only queued until this pump.
  at(now);
  EXPECT_EQ(types(), (std::vector{T::Opening, T::Closed}));
  EXPECT_EQ(events[1].format, AdFormat::Interstitial);

  net.show(inter);  // not loaded any more
  EXPECT_FALSE(net.fullScreen());
  EXPECT_EQ(net.shown(AdKind::Interstitial), 1);
}

TEST_F(HouseAdNetworkTest, RewardedVideoCountsDownThenRewardsThenCloses) {
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  events.clear();
  const double opened = now;
  net.showRewardedVideo();
  EXPECT_FALSE(net.isRewardedVideoLoaded());
  EXPECT_EQ(net.shown(AdKind::Rewarded), 1);

  at(opened + 4.9);
  auto view = net.fullScreen();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->kind, AdKind::Rewarded);
  // The video runs for 5 s, so 0.1 s is left at 4.9.
  EXPECT_NEAR(view->countdown, 0.1, 1e-9);
  EXPECT_FALSE(view->closable);
  EXPECT_FALSE(net.close()) << "no close button during the countdown";
  EXPECT_EQ(types(), (std::vector{T::Opening, T::Started}));

  // The pump that reaches 5 s ends the video by itself: the view goes, and Rewarded and Closed
  // arrive together in that order, so a listener knows of the reward before the video closes.
  at(opened + 5.0);
  EXPECT_FALSE(net.fullScreen());
  ASSERT_EQ(types(), (std::vector{T::Opening, T::Started, T::Rewarded, T::Closed}));
  EXPECT_EQ(events[2].rewardType, "coins");
  EXPECT_EQ(events[2].rewardAmount, 10);
  at(opened + 20);
  EXPECT_EQ(events.size(), 4u) << "rewarded once";
}

TEST_F(HouseAdNetworkTest, EndingTheRewardedVideoEarlyPaysOnlyWhenFinished) {
  struct Case {
    const char* name;
    // A pointer to the member function that ends the video, so that one loop body can check all
    // three ways.
    bool (HouseAdNetwork::*end)();
    bool rewarded;
  };
  for (const Case c :
       {Case{"finish", &HouseAdNetwork::finish, true}, Case{"skip", &HouseAdNetwork::skip, false},
        Case{"fail", &HouseAdNetwork::fail, false}}) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's network, so each one has to load a new video; the one before
    // was used up by showing it.
    net.loadRewardedVideo({}, "rv");
    at(now + 0.5);
    net.showRewardedVideo();
    at(now + 1);
    // Opening and Started have been delivered by now. Clearing them leaves only what the early end
    // produces.
    events.clear();
    EXPECT_TRUE((net.*c.end)());
    EXPECT_FALSE(net.fullScreen());
    at(now);
    if (c.rewarded) {
      EXPECT_EQ(types(), (std::vector{T::Rewarded, T::Closed}));
    } else {
      EXPECT_EQ(types(), (std::vector{T::Closed}));
    }
    // The video opened 1 s before its early end, so ten more seconds carry the clock well past its
    // 5 s countdown.
    at(now + 10);  // the countdown's end must not reward a video that is gone
    EXPECT_EQ(events.size(), c.rewarded ? 2u : 1u);
    EXPECT_FALSE((net.*c.end)()) << "nothing left on screen";
  }
}

TEST_F(HouseAdNetworkTest, OneFullScreenAdAtATime) {
  const AdHandle inter = net.createInterstitial("i");
  net.load(inter, {});
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  net.showRewardedVideo();
  // Both ads are loaded, but the video holds the screen. The interstitial is refused, not queued,
  // and neither loses its load nor counts as shown.
  net.show(inter);
  EXPECT_EQ(net.fullScreen()->kind, AdKind::Rewarded);
  EXPECT_TRUE(net.isLoaded(inter)) << "a refused show keeps the ad";
  EXPECT_EQ(net.shown(AdKind::Interstitial), 0);
}

TEST_F(HouseAdNetworkTest, LeavingTheAppFromTheVideoIsReported) {
  // With no ad on screen there is nothing to leave from, so the call reports false.
  EXPECT_FALSE(net.leaveApplication());
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  net.showRewardedVideo();
  at(now);
  events.clear();
  EXPECT_TRUE(net.leaveApplication());
  at(now);
  // The exact list also shows that leaving the app brings no Closed event with it.
  EXPECT_EQ(types(), (std::vector{T::LeftApplication}));
}

TEST_F(HouseAdNetworkTest, ListenerMayReplaceItselfWhileEventsAreDelivered) {
  int second = 0;
  // The listener replaces itself in the middle of its own call, so the network must keep the
  // running one alive until it returns. The new one refers to the test's counter and not to the
  // old closure, so it stays valid afterwards.
  net.setListener([&](const AdEvent&) { net.setListener([&](const AdEvent&) { ++second; }); });
  net.loadRewardedVideo({}, "rv");
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  at(now + 0.5);
  net.loadRewardedVideo({}, "rv");
  at(now + 0.5);
  // Over the three requests and three pumps, exactly one event reaches the replacement.
  EXPECT_EQ(second, 1);
}

TEST(AdTypes, BannersSitAtTheirAnchors) {
  struct Case {
    AdAnchor anchor;
    AdRect rect;
  };
  for (const Case c :
       {Case{AdAnchor::Top, {480, 0, 320, 50}}, Case{AdAnchor::Bottom, {480, 670, 320, 50}},
        Case{AdAnchor::TopLeft, {0, 0, 320, 50}}, Case{AdAnchor::TopRight, {960, 0, 320, 50}},
        Case{AdAnchor::BottomLeft, {0, 670, 320, 50}},
        Case{AdAnchor::BottomRight, {960, 670, 320, 50}},
        Case{AdAnchor::Center, {480, 335, 320, 50}}}) {
    // On a 1280x720 screen a 320x50 banner is centred at x (1280 - 320) / 2 = 480 and y (720 - 50)
    // / 2 = 335. Flush right is x 960, and flush with the bottom is y 670.
    EXPECT_EQ(placeBanner(kStandardBanner, c.anchor, 1280, 720), c.rect)
        << static_cast<int>(c.anchor);
  }
}

TEST(AdTypes, KindNamesRoundTripAndUnknownNamesAreRefused) {
  // Relies on the kinds being numbered from 0 without gaps up to kAdKindCount.
  for (int i = 0; i < kAdKindCount; ++i) {
    const auto kind = static_cast<AdKind>(i);
    EXPECT_EQ(adKindFromName(adKindName(kind)), kind);
  }
  // Pins one spelling, since the round trip above would pass with any set of distinct names. The
  // refused "Banner" has a capital: a name must match exactly.
  EXPECT_EQ(adKindFromName("second-rewarded"), AdKind::SecondRewarded);
  EXPECT_FALSE(adKindFromName("Banner"));
  EXPECT_FALSE(adKindFromName(""));
}

}  // namespace
}  // namespace sb
