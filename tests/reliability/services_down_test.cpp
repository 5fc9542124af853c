// The game with its outside services unreachable, through the binary: a remote configuration
// server on 127.0.0.1 that hangs, fails, floods or hangs up leaves ads off and never holds a frame
// up; an analytics endpoint that is down for a whole run loses no event and, once back, gets each
// exactly once. Neither address nor the game key reaches the log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "child_process.h"
#include "loopback_server.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;
using sbtest::LoopbackServer;

class ServicesDown : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("sb-services-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  Finished play(const std::string& scenario, std::vector<std::string> extra, const fs::path& log) {
    const fs::path file = work_ / "run.scn";
    writeFileText(file.string(), scenario);
    std::vector<std::string> args{SB_SWITCHBACK, "--scenario", file.string(), "--log",
                                  log.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runToEnd(args, 60);  // a hang guard: these runs take a second or two
  }

  fs::path work_;
};

// Ads would show on the result screen if the switch were on (the control case checks that).
// `seconds` of menu frames come first, for the fetch to reach the server.
std::string adsOffScenario(const std::string& seconds) {
  return "launch\nframes 300\nexpect field AdsOnOff.adsOnOffBool = 0\nwait " + seconds +
         "\nset int CityLevel 3\nset string GameOver \"LevelComplete\"\nload GameOver\n"
         "frames 120\nexpect shown interstitial 0\nexpect banner false\n";
}

struct Misbehaviour {
  const char* name;
  LoopbackServer::Reply reply;
};

TEST_F(ServicesDown, ARemoteConfigurationThatFailsLeavesAdsOffAndHoldsNoFrame) {
  const Misbehaviour cases[] = {
      {"hangs", LoopbackServer::hanging()},
      {"answers 500", LoopbackServer::answer(500, R"({"ads_enabled": true})")},
      {"answers 10 MB of garbage", LoopbackServer::answer(200, std::string(10 << 20, '\x9c'))},
      {"closes the connection", LoopbackServer::closing()},
  };
  for (const Misbehaviour& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](const LoopbackServer::Request&) { return c.reply; });
    const std::string url = server.url("/switchback/remote.json");
    const fs::path log = work_ / "run.log";
    // Headless frames run as fast as the machine goes, and the fetch starts on a worker: on a
    // busy machine a short run can end before its request is sent, which would prove nothing.
    // Such a run is played again with more frames before the request.
    Finished run;
    for (const char* seconds : {"2.5", "60", "600"}) {
      fs::remove(log);
      run = play(adsOffScenario(seconds), {"--remote-config", url}, log);
      if (!server.requests().empty()) break;
    }
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(server.requests().size(), 1u) << "the game never asked";
    const std::string text = readFileText(log.string());
    if (std::string(c.name) == "hangs") {
      // The run ended while its fetch still waited for an answer: no frame waited with it.
      EXPECT_EQ(text.find("remote config: fetch failed"), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find(std::to_string(server.port())), std::string::npos) << text;
  }
}

// The control: the same address answering properly turns ads on, so the cases above fail for
// the reason they name.
TEST_F(ServicesDown, ARemoteConfigurationThatAnswersTurnsAdsOn) {
  LoopbackServer server([](const LoopbackServer::Request&) {
    return LoopbackServer::answer(200, R"({"ads_enabled": true})");
  });
  const Finished run =
      play(R"(launch
until field AdsOnOff.adsOnOffBool = 1 within 600
wait 2.5
set int CityLevel 3
set string GameOver "LevelComplete"
load GameOver
frames 120
expect shown interstitial 1
)",
           {"--remote-config", server.url("/switchback/remote.json")}, work_ / "run.log");
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A copy of the assets whose analytics configuration names `endpoint` (the rest are links).
fs::path assetsWithEndpoint(const fs::path& work, const std::string& endpoint,
                            const std::string& gameKey) {
  const fs::path source = SB_ASSETS_DIR;
  const fs::path assets = work / "assets";
  fs::create_directories(assets / "config");
  for (const auto& e : fs::directory_iterator(source))
    if (e.path().filename() != "config") fs::create_symlink(e.path(), assets / e.path().filename());
  for (const auto& e : fs::directory_iterator(source / "config"))
    fs::copy_file(e.path(), assets / "config" / e.path().filename());
  nlohmann::json config = {
      {"endpoint", endpoint}, {"gameKey", gameKey}, {"batchSize", 50}, {"timeoutSeconds", 2}};
  writeFileText((assets / "config" / "analytics.json").string(), config.dump());
  return assets;
}

std::string levelEvents(std::initializer_list<int> levels) {
  std::string s = "launch\nframes 2\n";
  for (int level : levels) {
    s += "set int CityLevel " + std::to_string(level) +
         "\nset string GameOver \"LevelComplete\"\nload GameOver\nwait 3\n"
         "press GameOver.NextLevelbtn\nuntil event \"Level: " +
         std::to_string(level) + "\" within 4\n";
  }
  return s;
}

TEST_F(ServicesDown, AnalyticsDownForAWholeRunLosesNoEventAndSendsEachOnce) {
  const std::string gameKey = "game-key-7d41c0";
  std::atomic<int> phase{0};  // 0: down; 1: down for one more post, then up
  std::mutex mutex;
  std::map<std::string, int> accepted;  // event id -> times accepted
  LoopbackServer server([&](const LoopbackServer::Request& request) {
    if (phase == 0) return LoopbackServer::answer(503, "down for maintenance");
    if (phase == 1) {
      phase = 2;
      return LoopbackServer::answer(503, "still down");
    }
    const auto events = nlohmann::json::parse(request.body, nullptr, false);
    if (!events.is_array()) return LoopbackServer::answer(400, "not an array");
    std::lock_guard lock(mutex);
    for (const auto& e : events) ++accepted[e.value("id", std::string("?"))];
    return LoopbackServer::answer(200, "{}");
  });
  const std::string endpoint = server.url("/collect");
  const fs::path assets = assetsWithEndpoint(work_, endpoint, gameKey);
  const fs::path save = work_ / "save";
  const std::vector<std::string> args{"--assets", assets.string(), "--save-dir", save.string()};

  const fs::path log = work_ / "run.log";
  Finished run = play(levelEvents({3, 4, 5}), args, log);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(accepted.empty());
  }

  // Back: one last refusal, then it accepts. The run ends once the game has seen it accept.
  phase = 1;
  run = play(levelEvents({6}) +
                 "until log \"analytics: the endpoint accepts events again\" "
                 "within 36000\n",
             args, log);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(readFileText((save / "analytics.jsonl").string())))
    kept.push_back(nlohmann::json::parse(line).at("id").get<std::string>());
  ASSERT_EQ(kept.size(), 4u);
  // An event added after the batch went may need one more start to leave (bounded).
  for (int extra = 0; extra < 5; ++extra) {
    {
      std::lock_guard lock(mutex);
      if (accepted.size() >= kept.size()) break;
    }
    run = play("launch\nwait 20\n", args, log);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  std::lock_guard lock(mutex);
  for (const std::string& id : kept) EXPECT_EQ(accepted[id], 1) << id;
  EXPECT_EQ(accepted.size(), kept.size());
  const std::string text = readFileText(log.string());
  EXPECT_EQ(text.find(gameKey), std::string::npos) << text;
  EXPECT_EQ(text.find(std::to_string(server.port())), std::string::npos) << text;
}

}  // namespace
}  // namespace sb::test
