// The remote ad switch through ServicesModule's real remote configuration: files, a loopback
// HTTP server that answers, fails, closes or stays silent, the test override, and a component
// destroyed before its fetch completes.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "ads/ads_on_off.h"
#include "ads/my_ad_manager.h"
#include "ads_fixture.h"
#include "loopback_server.h"
#include "platform/services/house_ad_network.h"
#include "platform/services/url_remote_config.h"

namespace game::test {
namespace {

using Server = sbtest::LoopbackServer;

// The scene leaves adsOnOffTestBool out, so the flag can only come from the value that the remote
// configuration holds under "ads_on".
const std::string kSwitchOnly =
    R"({"objects": [{"name": "AdsSwitch", "components": [{"type": "AdsOnOff",
        "adsOnOffString": "ads_on"}]}]})";

// Counts the fetches that have not ended yet. Zero means ended, whether with an answer or a
// failure, so the tests can wait on it in both cases. The cast is to a reference, so another kind
// of remote configuration would throw instead of giving a false zero.
int inFlight(AdsWorld& w) {
  return dynamic_cast<sb::UrlRemoteConfig&>(w.services().remoteConfig()).fetchesInFlight();
}

class AdSwitchTest : public ::testing::Test {
 protected:
  // The flag is static and outlives every AdsWorld, so it is cleared on both sides of a test.
  // Otherwise a test that ends with ads on would decide the next one's result.
  void SetUp() override { AdsOnOff::adsOnOffBool = false; }
  void TearDown() override { AdsOnOff::adsOnOffBool = false; }
};

struct FileCase {
  const char* name;
  const char* contents;  // nullptr: no file at the address
  bool on;
};

// Only a JSON boolean true under the switch's own key turns ads on. The first three rows also hold
// a second key with the opposite or a misleading value, so reading the wrong key would fail them.
const FileCase kFiles[] = {
    {"key_true", R"({"ads_on": true, "other": false})", true},
    {"key_false", R"({"ads_on": false, "other": true})", false},
    {"key_absent", R"({"other": true})", false},
    {"key_not_bool", R"({"ads_on": "yes"})", false},
    {"malformed", R"({"ads_on": tru)", false},
    {"not_an_object", R"([true])", false},
    {"missing_file", nullptr, false},
};

class SwitchFromFile : public AdSwitchTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SwitchFromFile, TheConfigurationDecidesAndAnythingElseLeavesAdsOff) {
  const FileCase& c = GetParam();
  // The case name is part of the folder name, so cases that run side by side do not share a file.
  const auto dir = std::filesystem::temp_directory_path() / (std::string("sb_ads_cfg_") + c.name);
  std::filesystem::create_directories(dir);
  const auto file = dir / "remote.json";
  // A file left by an aborted run would give missing_file something to read.
  std::filesystem::remove(file);
  // The stream is a temporary and closes at the end of this statement, so the contents are on disk
  // before the world below can fetch them.
  if (c.contents) std::ofstream(file) << c.contents;
  {
    AdsWorld w("file://" + file.string());
    w.load(kSwitchOnly, "MainMenu");
    EXPECT_FALSE(AdsOnOff::adsOnOffBool) << "off until the answer arrives";
    // The wait is on the fetch and not on the flag, because in the cases that stay off the flag
    // never changes.
    ASSERT_TRUE(w.runUntil([&] { return inFlight(w) == 0; }));
    w.run(0.05);
    EXPECT_EQ(AdsOnOff::adsOnOffBool, c.on);
  }
  // The block above has ended, so the world is gone before its configuration file is deleted.
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchFromFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct HttpCase {
  const char* name;
  Server::Reply reply;
  bool on;
};

class SwitchOverHttp : public AdSwitchTest, public ::testing::WithParamInterface<HttpCase> {};

// The server_error case sends the same body as the case that turns ads on, so the status alone has
// to keep them off.
TEST_P(SwitchOverHttp, AnswersDecideAndFailuresLeaveAdsOff) {
  const HttpCase& c = GetParam();
  Server server([&](const Server::Request&) { return c.reply; });
  AdsWorld w(server.url("/config"));
  w.load(kSwitchOnly, "MainMenu");
  ASSERT_TRUE(w.runUntil([&] { return inFlight(w) == 0; }));
  w.run(0.05);
  EXPECT_EQ(AdsOnOff::adsOnOffBool, c.on);
  // One request also for the failing cases: a failed fetch is not repeated within the frames run
  // here.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchOverHttp,
    ::testing::Values(HttpCase{"on", Server::answer(200, R"({"ads_on": true})"), true},
                      HttpCase{"off", Server::answer(200, R"({"ads_on": false})"), false},
                      HttpCase{"absent", Server::answer(200, R"({})"), false},
                      HttpCase{"malformed", Server::answer(200, "<html>oops</html>"), false},
                      HttpCase{"server_error", Server::answer(500, R"({"ads_on": true})"), false},
                      HttpCase{"closed", Server::closing(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdSwitchTest, BeforeTheAnswerNoAdIsShownAndFramesRunOn) {
  Server server([](const Server::Request&) { return Server::hanging(); });
  AdsWorld w(server.url("/config"));
  w.load(R"({"objects": [)" + adServicesObject(", \"useBanners\": true", "") + "]}", "MainMenu");
  const uint64_t frames = w.world().frameCount();
  w.run(1.0);  // the networks have loaded everything by now; the configuration never answers
  // run(1.0) steps 60 frames, so the count shows that the open request neither stopped nor skipped
  // any.
  EXPECT_EQ(w.world().frameCount() - frames, 60u);
  EXPECT_EQ(inFlight(w), 1);
  myAdManager* m = myAdManager::instance;
  ASSERT_NE(m, nullptr);
  // An ad has to be ready at this point, or the zero counts below could just mean that there was
  // nothing to show.
  ASSERT_TRUE(w.services().houseAds().isRewardedVideoLoaded());
  m->showBanner();
  m->showNativeBanner();
  m->showInterstitial();
  m->showSkipVideo();
  m->showRewardedVideo();
  for (auto kind : {sb::AdKind::Banner, sb::AdKind::Rectangle, sb::AdKind::Interstitial,
                    sb::AdKind::Rewarded, sb::AdKind::Video, sb::AdKind::SecondRewarded})
    EXPECT_EQ(w.services().shown(kind), 0) << sb::adKindName(kind);
  EXPECT_FALSE(AdsOnOff::adsOnOffBool);
}

TEST_F(AdSwitchTest, TheTestOverrideSwitchesAdsOnWithoutAFetch) {
  // The server would answer false, so a fetch made in spite of the override would show up both in
  // the flag and in the request list.
  Server server([](const Server::Request&) { return Server::answer(200, R"({"ads_on": false})"); });
  AdsWorld w(server.url("/config"));
  w.load(R"({"objects": [{"name": "AdsSwitch", "components": [{"type": "AdsOnOff",
          "adsOnOffString": "ads_on", "adsOnOffTestBool": true}]}]})",
         "MainMenu");
  // Checked straight after the load, before any frame has run.
  EXPECT_TRUE(AdsOnOff::adsOnOffBool) << "on at wake-up";
  w.run(0.5);
  EXPECT_TRUE(AdsOnOff::adsOnOffBool);
  EXPECT_EQ(inFlight(w), 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AdSwitchTest, AComponentDestroyedBeforeTheAnswerLeavesTheFlag) {
  Server server(
      [](const Server::Request&) { return Server::answer(200, R"({"ads_on": true})", 0.3); });
  AdsWorld w(server.url("/config"));
  w.load(kSwitchOnly, "MainMenu");
  // One frame is enough to have the request open, which the next line confirms before the scene is
  // replaced.
  w.run(1.0 / 60);
  ASSERT_EQ(inFlight(w), 1) << "the answer is still on its way";
  w.load(R"({"objects": [{"name": "Elsewhere"}]})", "Selection");  // the switch goes with its scene
  // The fetch is left to finish without its component, so that its completion really happens
  // before the flag is checked. The answer says true, so a completion that still wrote the flag
  // would turn it on.
  ASSERT_TRUE(w.runUntil([&] { return inFlight(w) == 0; }));
  w.run(0.05);
  EXPECT_FALSE(AdsOnOff::adsOnOffBool);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AdSwitchTest, EachLoadOfTheSwitchFetchesAgainAndTheLatestAnswerWins) {
  // The handler reads this at each request. It changes only after the first fetch has ended, so
  // the first answer is true and the second false.
  bool on = true;
  Server server([&](const Server::Request&) {
    return Server::answer(200, on ? R"({"ads_on": true})" : R"({"ads_on": false})");
  });
  AdsWorld w(server.url("/config"));
  w.load(kSwitchOnly, "MainMenu");
  ASSERT_TRUE(w.runUntil([&] { return inFlight(w) == 0; }));
  w.run(0.05);
  EXPECT_TRUE(AdsOnOff::adsOnOffBool);
  on = false;
  // Loading the same scene again makes a new switch component, which asks for itself and may also
  // turn ads back off.
  w.load(kSwitchOnly, "MainMenu");
  ASSERT_TRUE(w.runUntil([&] { return inFlight(w) == 0; }));
  w.run(0.05);
  EXPECT_FALSE(AdsOnOff::adsOnOffBool);
  EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace game::test
