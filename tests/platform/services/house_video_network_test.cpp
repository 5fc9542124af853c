// The second ad network's stand-in: readiness after start-up and after each video, the default
// placement's skip rule, the named placement's fixed length, results only through pump.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/services/house_video_network.h"

namespace sb {
namespace {

// Tests drive time by hand: `now` is the only clock, so a half-second delay costs no real waiting
// and the limits can be checked exactly.
class HouseVideoNetworkTest : public ::testing::Test {
 protected:
  HouseVideoNetworkTest() : net([this] { return now; }) {}

  // Sets the clock before pumping, so that the time passed to pump and the time the network reads
  // for itself agree.
  void at(double t) {
    now = t;
    net.pump(now);
  }
  // Initialises at `now` and waits until the network is ready.
  void startReady() {
    net.initialize("game-9", true);
    at(now + 0.5);
    // A failed ASSERT leaves only this helper, which must therefore return void; the calling test
    // still runs on.
    ASSERT_TRUE(net.isReady());
  }
  // The callback holds a reference to `results`, so the vector must outlive every pump that may
  // still deliver into it.
  ShowOptions recordInto(std::vector<ShowResult>& results) {
    return {[&results](ShowResult r) { results.push_back(r); }};
  }

  // Declared before `net` so that it already has its value when the network, whose clock reads it,
  // is constructed.
  double now = 50;
  HouseVideoNetwork net;
};

TEST_F(HouseVideoNetworkTest, ReadyHalfASecondAfterInitialiseOnlyWhileItFills) {
  net.initialize("game-9", true);
  EXPECT_EQ(net.gameId(), "game-9");
  EXPECT_TRUE(net.testMode());
  // Initialised at 50, so the limit is 50.5: a hundredth before it is too early, and the exact
  // moment already counts.
  at(50.49);
  EXPECT_FALSE(net.isReady());
  EXPECT_FALSE(net.isReady("rewardedVideo"));
  at(50.5);
  EXPECT_TRUE(net.isReady());
  EXPECT_TRUE(net.isReady("rewardedVideo"));

  // Readiness goes at once, without a pump in between.
  net.setFills(false);
  EXPECT_FALSE(net.isReady());
  net.show();
  EXPECT_FALSE(net.fullScreen()) << "nothing to show while it does not fill";
  at(60);
  // The delay counts from this call at 60, not from the initialisation at 50, hence 60.5.
  net.setFills(true);
  at(60.49);
  EXPECT_FALSE(net.isReady()) << "back on, it needs its start-up delay again";
  at(60.5);
  EXPECT_TRUE(net.isReady());
}

TEST_F(HouseVideoNetworkTest, NeverReadyWhenItDoesNotFillFromTheStart) {
  net.setFills(false);
  net.initialize("g", false);
  at(100);
  EXPECT_FALSE(net.isReady());
  EXPECT_FALSE(net.isReady("rewardedVideo"));
}

TEST_F(HouseVideoNetworkTest, DefaultVideoIsSkippableAfterThreeSecondsElseFinished) {
  struct Case {
    const char* name;
    double endAt;  // seconds after opening; the video's own end is at 5
    bool skipped;
    ShowResult expected;
  };
  // Each case gets a fresh network while the clock runs on: the first video opens at 50.5 and is
  // skipped at 53.5, the second opens at 64 and ends at 69.
  for (const Case c : {Case{"skip at 3 s", 3.0, true, ShowResult::Skipped},
                       Case{"watched to the end", 5.0, false, ShowResult::Finished}}) {
    SCOPED_TRACE(c.name);
    HouseVideoNetwork video([this] { return now; });
    video.initialize("g", false);
    video.pump(now += 0.5);
    std::vector<ShowResult> results;
    video.show(kDefaultPlacement, recordInto(results));
    const double opened = now;
    EXPECT_EQ(video.shown(AdKind::Video), 1);
    EXPECT_EQ(video.placementOnScreen(), std::string(kDefaultPlacement));

    video.pump(now = opened + 2.99);
    EXPECT_FALSE(video.fullScreen()->closable);
    EXPECT_FALSE(video.skip()) << "not skippable yet";
    EXPECT_TRUE(video.fullScreen());

    video.pump(now = opened + c.endAt);
    // A skip only queues its result, so one more pump at the same time delivers it. The video that
    // reaches its own end needs none: the pump at 5 s both closes it and reports.
    if (c.skipped) {
      EXPECT_TRUE(video.fullScreen()->closable);
      EXPECT_TRUE(video.skip());
      EXPECT_TRUE(results.empty()) << "delivered at the next pump";
      video.pump(now);
    }
    EXPECT_FALSE(video.fullScreen());
    EXPECT_EQ(results, (std::vector{c.expected}));
    // A long pump afterwards shows that the result is not delivered twice.
    video.pump(now += 10);
    EXPECT_EQ(results.size(), 1u);
  }
}

TEST_F(HouseVideoNetworkTest, NamedPlacementRunsFiveSecondsAndCannotBeSkipped) {
  startReady();
  std::vector<ShowResult> results;
  net.show("rewardedVideo", recordInto(results));
  const double opened = now;
  EXPECT_EQ(net.shown(AdKind::SecondRewarded), 1);
  EXPECT_EQ(net.shown(AdKind::Video), 0);
  at(opened + 4.99);
  ASSERT_TRUE(net.fullScreen());
  EXPECT_EQ(net.fullScreen()->kind, AdKind::SecondRewarded);
  // Both ways out are refused and leave the video running, with no result queued.
  EXPECT_FALSE(net.skip());
  EXPECT_FALSE(net.close());
  EXPECT_TRUE(results.empty());
  at(opened + 5);
  EXPECT_EQ(results, (std::vector{ShowResult::Finished}));
}

TEST_F(HouseVideoNetworkTest, ScenarioEndsTheVideoWithFinishOrFail) {
  struct Case {
    // A pointer to member lets one loop body run both endings. The call needs its outer
    // parentheses, because a plain call binds tighter than `.*`.
    bool (HouseVideoNetwork::*end)();
    ShowResult expected;
  };
  for (const Case c : {Case{&HouseVideoNetwork::finish, ShowResult::Finished},
                       Case{&HouseVideoNetwork::fail, ShowResult::Failed}}) {
    HouseVideoNetwork video([this] { return now; });
    video.initialize("g", false);
    video.pump(now += 0.5);
    std::vector<ShowResult> results;
    video.show("rewardedVideo", recordInto(results));
    // One second in is well before the video's own end at 5 s, so the result can only come from
    // the call below.
    video.pump(now += 1);
    EXPECT_TRUE((video.*c.end)());
    video.pump(now);
    EXPECT_EQ(results, (std::vector{c.expected}));
    EXPECT_FALSE((video.*c.end)()) << "nothing left on screen";
  }
}

TEST_F(HouseVideoNetworkTest, PlacementIsReadyAgainHalfASecondAfterItsVideo) {
  startReady();
  net.show();
  EXPECT_FALSE(net.isReady("rewardedVideo")) << "nothing is ready while a video is up";
  net.show("rewardedVideo", {});
  EXPECT_EQ(net.shown(AdKind::SecondRewarded), 0) << "a second video is refused";
  at(now + 1);
  ASSERT_TRUE(net.finish());
  // Opened at 50.5 and finished at 51.5, so the default placement is held back until 52.
  const double ended = now;
  at(ended + 0.49);
  EXPECT_FALSE(net.isReady());
  EXPECT_TRUE(net.isReady("rewardedVideo")) << "other placements are not held back";
  at(ended + 0.5);
  EXPECT_TRUE(net.isReady());
}

TEST_F(HouseVideoNetworkTest, ShowWhileNotReadyDoesNothingAndCallsNoCallback) {
  std::vector<ShowResult> results;
  net.show("rewardedVideo", recordInto(results));  // not initialised
  // Pumping well past the start-up delay would bring out a show that had been queued instead of
  // dropped.
  at(now + 10);
  EXPECT_FALSE(net.fullScreen());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(net.shown(AdKind::SecondRewarded), 0);
}

}  // namespace
}  // namespace sb
