// myAdManager against the stand-in networks: the show and hide rules, the payout, the money
// labels per screen, and the single instance across a reload of the main menu.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "ads/ads_on_off.h"
#include "analytics/ga_manager.h"
#include "ads/my_ad_manager.h"
#include "ads_fixture.h"
#include "platform/core/type_registry.h"
#include "platform/services/house_ad_network.h"
#include "platform/services/house_video_network.h"
#include "platform/ui/text.h"

namespace game::test {
namespace {

using sb::AdKind;

// The position in this list is the slot in shownCounts(). The array is sized by kAdKindCount, so a
// kind added without an entry here would still compile, leave a zero-valued last element and go
// uncounted.
constexpr std::array<AdKind, sb::kAdKindCount> kKinds = {
    AdKind::Banner,   AdKind::Rectangle, AdKind::Interstitial,
    AdKind::Rewarded, AdKind::Video,     AdKind::SecondRewarded};

// Totals since the world was made, not per call; a test takes one snapshot before and one after a
// request and compares the difference.
std::array<int, sb::kAdKindCount> shownCounts(AdsWorld& w) {
  std::array<int, sb::kAdKindCount> out{};
  for (size_t i = 0; i < kKinds.size(); ++i) out[i] = w.services().shown(kKinds[i]);
  return out;
}

// Reads through the type's field table, by the field's registered name. The name must exist there
// and the field must hold an int32_t.
int32_t intField(const sb::Component& c, const char* name) {
  return std::get<int32_t>(c.type().field(name)->get(c));
}

void callOp(sb::Component& c, const std::string& op) {
  const sb::OpInfo* info = c.type().op(op);
  // ASSERT_NE returns from this helper alone: an unknown op marks the test as failed, but the
  // calling test carries on.
  ASSERT_NE(info, nullptr) << op;
  info->call(c, sb::Value{});
}

std::string bools(bool useBanners, bool zetaRewardTest) {
  // Starts with a comma because the text is spliced in behind earlier JSON fields.
  return std::string(", \"useBanners\": ") + (useBanners ? "true" : "false") +
         ", \"zetaRewardTest\": " + (zetaRewardTest ? "true" : "false");
}

class AdManagerTest : public ::testing::Test {
 protected:
  // The switch is a static that outlives each test's world, so it is reset on both sides of a test
  // to keep one case from deciding the next.
  void SetUp() override { AdsOnOff::adsOnOffBool = false; }
  void TearDown() override { AdsOnOff::adsOnOffBool = false; }
};

// --- Show and hide rules -----------------------------------------------------------------------

struct ShowCase {
  const char* name;
  // Looked up by callOp() among the manager's ops, so it must match a registered op name exactly.
  const char* op;
  // The value given to AdsOnOff::adsOnOffBool just before the call.
  bool on;
  bool useBanners;
  bool rewardedLoaded;
  bool zetaRewardTest;
  bool secondReady;
  bool interstitialLoaded;
  // Empty means that no kind's count may move.
  std::optional<AdKind> shows;  // the one ad that appears, if any
  int loads;                    // first-network load requests the call makes
};

// Entries are positional: on, useBanners, rewardedLoaded, zetaRewardTest, secondReady,
// interstitialLoaded. Swapping two of these booleans still compiles but tests another case. In
// rewarded_zeta_test, for example, the first network has a video loaded, yet the flag sends the
// request to the second network and one load is logged.
const ShowCase kShowCases[] = {
    {"banner", "showBanner", true, true, false, false, false, false, AdKind::Banner, 0},
    {"banner_switch_off", "showBanner", false, true, false, false, false, false, {}, 0},
    {"banner_unused", "showBanner", true, false, false, false, false, false, {}, 0},
    {"rectangle", "showNativeBanner", true, true, false, false, false, false, AdKind::Rectangle, 0},
    {"rectangle_switch_off", "showNativeBanner", false, true, false, false, false, false, {}, 0},
    {"rectangle_unused", "showNativeBanner", true, false, false, false, false, false, {}, 0},
    {"interstitial", "showInterstitial", true, true, false, false, true, true, AdKind::Interstitial,
     0},
    {"interstitial_missing_video_ready", "showInterstitial", true, true, false, false, true, false,
     AdKind::Video, 1},
    {"interstitial_missing_nothing_ready",
     "showInterstitial",
     true,
     true,
     false,
     false,
     false,
     false,
     {},
     1},
    {"interstitial_switch_off", "showInterstitial", false, true, false, false, true, true, {}, 0},
    {"skip_video_first", "showSkipVideo", true, true, false, false, true, true, AdKind::Video, 0},
    {"skip_video_interstitial", "showSkipVideo", true, true, false, false, false, true,
     AdKind::Interstitial, 0},
    {"skip_video_nothing", "showSkipVideo", true, true, false, false, false, false, {}, 1},
    {"skip_video_switch_off", "showSkipVideo", false, true, false, false, true, true, {}, 0},
    {"rewarded_first", "showRewardedVideo", true, true, true, false, true, true, AdKind::Rewarded,
     0},
    {"rewarded_zeta_test", "showRewardedVideo", true, true, true, true, true, true,
     AdKind::SecondRewarded, 1},
    {"rewarded_not_loaded", "showRewardedVideo", true, true, false, false, true, true,
     AdKind::SecondRewarded, 1},
    {"rewarded_nothing_ready", "showRewardedVideo", true, true, false, false, false, true, {}, 1},
    {"rewarded_switch_off", "showRewardedVideo", false, true, true, false, true, true, {}, 0},
};

class ShowRules : public AdManagerTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowRules, ShowsWhatTheRulesAllow) {
  const ShowCase& c = GetParam();
  AdsWorld w;
  // Every load at start-up fails; the test then fills exactly the ads the case wants.
  w.services().houseAds().setFills(false);
  // Set before the scene loads because the test asks the second network for nothing later; the
  // first network is filled by hand further down.
  w.services().houseVideos().setFills(c.secondReady);
  w.load(
      R"({"objects": [)" +
          adServicesObject(bools(c.useBanners, c.zetaRewardTest), ", \"adsOnOffTestBool\": true") +
          "]}",
      "MainMenu");
  // Lets the start-up requests run their course while the first network's fills are still off,
  // before the lines below turn them on.
  w.run(1.0);
  myAdManager* m = myAdManager::instance;
  ASSERT_NE(m, nullptr);
  sb::HouseAdNetwork& first = w.services().houseAds();
  first.setFills(true);
  // With useBanners off no banner is created and bannerView stays 0, so there is nothing to load.
  if (c.useBanners) {
    first.load(intField(*m, "bannerView"), {});
    first.load(intField(*m, "nativeBanner"), {});
  }
  if (c.interstitialLoaded) first.load(intField(*m, "interstitial"), {});
  if (c.rewardedLoaded) first.loadRewardedVideo({}, "unit-rewarded");
  w.run(1.0);
  ASSERT_FALSE(w.services().bannerVisible()) << "banners start hidden";

  // Set after the start-up frames, so that the case's value replaces whatever the scene left in
  // the switch.
  AdsOnOff::adsOnOffBool = c.on;
  const auto before = shownCounts(w);
  // Start-up logs load requests too; the mark keeps them out of the counts below.
  w.world().log().mark();
  callOp(*m, c.op);
  const auto after = shownCounts(w);

  // Goes through every kind, so a wrong ad or a second one beside the right one fails as well as a
  // missing one.
  for (size_t i = 0; i < kKinds.size(); ++i)
    EXPECT_EQ(after[i] - before[i], c.shows && *c.shows == kKinds[i] ? 1 : 0)
        << sb::adKindName(kKinds[i]);
  EXPECT_EQ(w.logged("real ads"), static_cast<size_t>(c.loads));
  EXPECT_EQ(w.logged("show banner"),
            std::string(c.op) == "showBanner" && c.on && c.useBanners ? 1u : 0u);
}

// The case names become part of the test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShowRules, ::testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdManagerTest, HideIgnoresTheSwitchButNotUseBanners) {
  // The second pass makes the same calls with no banner created, so show and hide must both cope
  // with that.
  for (bool useBanners : {true, false}) {
    AdsWorld w;
    w.load(R"({"objects": [)" +
               adServicesObject(bools(useBanners, false), ", \"adsOnOffTestBool\": true") + "]}",
           "MainMenu");
    w.run(1.0);
    myAdManager* m = myAdManager::instance;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(intField(*m, "bannerView") != 0, useBanners) << "banners created only when used";
    // SetUp() cleared the switch and this test does not turn it on itself; it relies on the
    // scene's adsOnOffTestBool for the banners to appear.
    m->showBanner();
    m->showNativeBanner();
    EXPECT_EQ(w.services().bannerVisible(), useBanners);
    EXPECT_EQ(w.services().houseAds().visibleBanners().size(), useBanners ? 2u : 0u);
    // Turned off while the banners are up: the hide calls below must still remove both.
    AdsOnOff::adsOnOffBool = false;
    m->hideBanner();
    m->hideNativeBanner();
    EXPECT_FALSE(w.services().bannerVisible());
    EXPECT_TRUE(w.services().houseAds().visibleBanners().empty());
  }
}

// --- Payout ----------------------------------------------------------------------------------

struct PayoutCase {
  const char* name;
  bool secondNetwork;  // zetaRewardTest: the rewarded request goes to the second network
  const char* end;     // finish, skip or fail
  int paid;
  const char* line;  // logged when the video ends
};

// A skipped and a failed video on the first network end with the same closed line. The 10 coins in
// the rewarded line are not the sum paid, which is 100. The second network's skip is covered by
// SecondNetworkResultsByName.
const PayoutCase kPayouts[] = {
    {"first_finished", false, "finish", 100,
     "HandleRewardBasedVideoRewarded event received for 10 coins"},
    {"first_skipped", false, "skip", 0, "HandleRewardBasedVideoClosed event received"},
    {"first_failed", false, "fail", 0, "HandleRewardBasedVideoClosed event received"},
    {"second_finished", true, "finish", 100, "Ad Finished. Rewarding player..."},
    {"second_failed", true, "fail", 0, "I swear this has never happened to me before"},
};

class Payout : public AdManagerTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, PaysExactlyOneHundredForAWatchedVideo) {
  const PayoutCase& c = GetParam();
  AdsWorld w;
  // A balance other than 0 shows that the payout adds to it: 250 becomes 350 after a finished
  // video and stays 250 otherwise.
  w.store().setInt("TotalEarning", 250);
  w.load(R"({"objects": [)" +
             adServicesObject(bools(true, c.secondNetwork), ", \"adsOnOffTestBool\": true") + "]}",
         "MainMenu");
  w.run(1.0);
  myAdManager::instance->showRewardedVideo();
  sb::AdScreen* owner = w.services().fullScreenOwner();
  ASSERT_NE(owner, nullptr);
  // Confirms which network took the request before the ending is played, since the expected log
  // line depends on it.
  EXPECT_EQ(w.services().shown(c.secondNetwork ? AdKind::SecondRewarded : AdKind::Rewarded), 1);
  w.world().log().mark();
  const std::string end = c.end;
  // The chosen call must also return true; any ending other than finish or skip is played as a
  // failure.
  ASSERT_TRUE(end == "finish" ? owner->finish() : end == "skip" ? owner->skip() : owner->fail());
  w.run(0.1);
  EXPECT_EQ(w.store().getInt("TotalEarning"), 250 + c.paid);
  // Exactly one line, so an ending handled twice fails here too.
  EXPECT_EQ(w.logged(c.line), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Payout, ::testing::ValuesIn(kPayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the second network's callback directly, without showing a video, so each result name is
// tested on its own.
TEST_F(AdManagerTest, SecondNetworkResultsByName) {
  AdsWorld w;
  w.load(R"({"objects": [)" + adServicesObject("", ", \"adsOnOffTestBool\": true") + "]}",
         "MainMenu");
  w.run(0.1);
  myAdManager* m = myAdManager::instance;
  w.world().log().mark();
  callOp(*m, "AdCallbackhandler");  // no result named: nothing
  m->AdCallbackhandler(std::string("Skipped"));
  m->AdCallbackhandler(std::string("Failed"));
  EXPECT_EQ(w.store().getInt("TotalEarning"), 0);
  // Matched letter for letter, so this text and the logged one must change together.
  EXPECT_EQ(w.logged("Ad skipped. Son, I am dissapointed in you"), 1u);
  EXPECT_EQ(w.logged("I swear this has never happened to me before"), 1u);
  m->AdCallbackhandler(std::string("Finished"));
  EXPECT_EQ(w.store().getInt("TotalEarning"), 100);
}

TEST_F(AdManagerTest, AShownFirstVideoIsReloadedAndTheSecondNetworkServesTheNextRequest) {
  AdsWorld w;
  w.load(R"({"objects": [)" + adServicesObject("", ", \"adsOnOffTestBool\": true") + "]}",
         "MainMenu");
  w.run(1.0);
  myAdManager* m = myAdManager::instance;
  m->showRewardedVideo();
  ASSERT_TRUE(w.services().fullScreenOwner()->finish());
  w.run(0.1);
  w.world().log().mark();
  m->showRewardedVideo();
  // The first network's video has been used up, so this request logs one load and falls to the
  // second network, as in the rewarded_not_loaded case.
  EXPECT_EQ(w.logged("real ads"), 1u);
  // Counts run from the start of the world: this 1 is the first request, and the second added
  // nothing to it.
  EXPECT_EQ(w.services().shown(AdKind::Rewarded), 1);
  EXPECT_EQ(w.services().shown(AdKind::SecondRewarded), 1);
}

// --- Money labels per screen ----------------------------------------------------------------

std::string labelled(const char* controller, const char* id) {
  // Yields two JSON objects without a surrounding array: for "menu", Label_menu with a Text and
  // Ctl_menu whose totalEarning refers to it. The id must differ between calls within one scene.
  return std::string(R"({"name": "Label_)") + id + R"(", "id": ")" + id +
         R"(", "components": [{"type": "Text"}]}, {"name": "Ctl_)" + id +
         R"(", "components": [{"type": ")" + controller + R"(", "totalEarning": {"ref": ")" + id +
         R"("}}]})";
}

std::string labelText(AdsWorld& w, const std::string& object) {
  sb::Object* o = w.world().findObject(object);
  return o ? o->getComponent<sb::Text>()->text : "<none>";
}

TEST_F(AdManagerTest, RewardRewritesTheOpenScreensMoneyLabels) {
  AdsWorld w;
  w.load(R"({"objects": [)" + adServicesObject("", ", \"adsOnOffTestBool\": true") + ", " +
             labelled("MainMenu", "menu") + "]}",
         "MainMenu");
  w.run(0.1);
  myAdManager* m = myAdManager::instance;
  m->GiveReward();
  // The store starts empty, so the first payout gives 100. The two leading spaces are part of the
  // expected label.
  EXPECT_EQ(labelText(w, "Label_menu"), "  $100");

  // This scene and the later ones carry no ad services object: m is still the manager from the
  // first load, which survives scene loads. The balance carries on as well, hence 200 and 300
  // below.
  w.load(R"({"objects": [)" + labelled("ModeSelection", "mode") + ", " +
             labelled("CityLevelSelection", "city") + "]}",
         "Selection");
  w.run(0.1);
  m->GiveReward();
  // One payout must rewrite both labels, since this scene holds two screens that show the money.
  EXPECT_EQ(labelText(w, "Label_mode"), "  $200");
  EXPECT_EQ(labelText(w, "Label_city"), "  $200");

  w.load(R"({"objects": [)" + labelled("TrainSelection", "train") + "]}", "TrainSelection");
  w.run(0.1);
  m->GiveReward();
  EXPECT_EQ(labelText(w, "Label_train"), "  $300");

  // Any other screen: only the balance moves, even with a controller of a menu type around.
  for (const char* scene : {"CutScene", "GamePlay", "GameOver"}) {
    w.load(R"({"objects": [)" + labelled("MainMenu", "other") + ", " +
               labelled("TrainSelection", "other2") + "]}",
           scene);
    w.run(0.1);
    // Read afresh in each pass because every payout raises the balance.
    const int before = w.store().getInt("TotalEarning");
    m->GiveReward();
    EXPECT_EQ(w.store().getInt("TotalEarning"), before + 100) << scene;
    // labelled() gives its Text no content, so an empty string means that the payout left the
    // label alone.
    EXPECT_EQ(labelText(w, "Label_other"), "") << scene;
    EXPECT_EQ(labelText(w, "Label_other2"), "") << scene;
  }

  // Back at the main menu, the new controller is found (the old one died with its scene).
  w.load(R"({"objects": [)" + labelled("MainMenu", "menu2") + "]}", "MainMenu");
  w.run(0.1);
  m->GiveReward();
  // The balance is 700 by now: 300 up to the train selection, 300 from the three scenes in the
  // loop and 100 here.
  EXPECT_EQ(labelText(w, "Label_menu2"), "  $" + std::to_string(w.store().getInt("TotalEarning")));
}

// --- Single instance -------------------------------------------------------------------------

int managersAlive(AdsWorld& w) {
  int n = 0;
  // An object marked for destruction can still be in the world's list, so it is left out of the
  // count.
  for (const auto& o : w.world().objects())
    if (!o->destroyRequested() && o->getComponent<myAdManager>()) ++n;
  return n;
}

TEST_F(AdManagerTest, AReloadedMainMenuKeepsTheFirstManagerAndItsAds) {
  AdsWorld w;
  const std::string scene =
      R"({"objects": [)" + adServicesObject("", ", \"adsOnOffTestBool\": true") + "]}";
  w.load(scene, "MainMenu");
  w.run(1.0);
  myAdManager* first = myAdManager::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(GA_Manager::instance, nullptr) << "every component of the prefab woke";
  // Kept to compare after the reload: a changed handle would mean that the interstitial had been
  // created again.
  const int32_t interstitial = intField(*first, "interstitial");
  // Both ads must be loaded before the reload, or the later checks could not show that they were
  // kept.
  ASSERT_TRUE(w.services().houseAds().isLoaded(interstitial));
  ASSERT_TRUE(w.services().houseAds().isRewardedVideoLoaded());

  w.world().log().mark();
  // Leaves the main menu first, so that the next load brings a second copy of the prefab while the
  // first manager lives on.
  w.load(R"({"objects": [{"name": "Elsewhere"}]})", "Selection");
  w.load(scene, "MainMenu");
  // Gives the copy time to wake and be removed, and gives any load it might start time to reach
  // the log.
  w.run(1.0);
  EXPECT_EQ(myAdManager::instance, first);
  EXPECT_EQ(managersAlive(w), 1);
  EXPECT_EQ(intField(*first, "interstitial"), interstitial);
  EXPECT_TRUE(w.services().houseAds().isLoaded(interstitial));
  EXPECT_TRUE(w.services().houseAds().isRewardedVideoLoaded());
  EXPECT_EQ(w.logged("real ads"), 0u) << "the copy initialised nothing";
  // The survivor still serves requests.
  first->showRewardedVideo();
  EXPECT_EQ(w.services().shown(AdKind::Rewarded), 1);
}

}  // namespace
}  // namespace game::test
