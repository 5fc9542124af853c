// GA_Manager and analyticsManager through ServicesModule's analytics service: the progression
// event and its log line, the counter in "level", the single instance, and an endpoint that is
// down for a while.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "ads_fixture.h"
#include "analytics/ga_manager.h"
#include "loopback_server.h"
#include "platform/services/file_analytics.h"
#include "platform/ui/text.h"

namespace game::test {
namespace {

using Server = sbtest::LoopbackServer;

const std::string kAnalyticsOnly =
    R"({"objects": [{"name": "Analytics", "components": [{"type": "GA_Manager"}]}]})";

// A file that cannot be opened gives an empty string, so the searches in it fail and the test with
// them.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnalyticsEvents, LevelCompleteSendsOneCompleteEventAndLogsIt) {
  AdsWorld w;
  w.load(kAnalyticsOnly, "MainMenu");
  w.run(0.05);
  ASSERT_NE(GA_Manager::instance, nullptr);
  // The mark leaves out lines logged while the scene was loading, so the count below belongs to
  // this one call.
  w.world().log().mark();
  GA_Manager::instance->OnLevelComplete(3);
  const auto& events = w.services().fileAnalytics().recordedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, sb::ProgressionStatus::Complete);
  EXPECT_EQ(events[0].names, std::vector<std::string>{"Level: 3"});
  EXPECT_EQ(events[0].language, "en");
  EXPECT_EQ(w.logged("Level: 3"), 1u);
  // The event is checked a second time in the file in the save folder. The searched text has no
  // space after the colon, so it depends on the JSON being written compactly.
  const std::string kept = fileText(w.dir() / "analytics.jsonl");
  EXPECT_NE(kept.find("\"Level: 3\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"language\":\"en\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"Complete\""), std::string::npos) << kept;
}

TEST(AnalyticsEvents, CounterStartsAtZeroAndReportsEachIncrement) {
  AdsWorld w;
  w.load(R"({"objects": [{"name": "Analytics", "components": [{"type": "GA_Manager"}]},
      {"name": "LevelLabel", "id": "label", "components": [{"type": "Text"}]},
      {"name": "Counter", "components": [{"type": "analyticsManager",
        "currentLevel": {"ref": "label"}}]}]})",
         "MainMenu");
  w.run(0.05);
  sb::Text* label = w.world().findObject("LevelLabel")->getComponent<sb::Text>();
  EXPECT_EQ(label->text, "Level: 0");
  // The component is handled through its registered type and the operation is found by name, so
  // this also covers the registration of nextLevel. It is the first and only component on its
  // object.
  sb::Component* counter = w.world().findObject("Counter")->components().front().get();
  counter->type().op("nextLevel")->call(*counter, {});
  EXPECT_EQ(w.store().getInt("level"), 1);
  EXPECT_EQ(label->text, "Level: 1");
  // A count kept in memory would go on to 2. Reading the store gives 6 + 1 = 7.
  w.store().setInt("level", 6);  // read afresh at every increment
  counter->type().op("nextLevel")->call(*counter, {});
  EXPECT_EQ(w.store().getInt("level"), 7);
  EXPECT_EQ(label->text, "Level: 7");
  const auto& events = w.services().fileAnalytics().recordedEvents();
  // Two increments give two events, so showing "Level: 0" at the start sends none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].names[0], "Level: 1");
  EXPECT_EQ(events[1].names[0], "Level: 7");
}

TEST(AnalyticsEvents, AReloadedMainMenuKeepsTheFirstInstance) {
  AdsWorld w;
  w.load(kAnalyticsOnly, "MainMenu");
  w.run(0.05);
  GA_Manager* first = GA_Manager::instance;
  ASSERT_NE(first, nullptr);
  // The second load brings another GA_Manager, which has to give way to the one that survived from
  // the first scene.
  w.load(kAnalyticsOnly, "MainMenu");
  w.run(0.05);
  EXPECT_EQ(GA_Manager::instance, first);
  // Objects already asked to be destroyed can still be in the list, so they are not counted.
  int alive = 0;
  for (const auto& o : w.world().objects())
    if (!o->destroyRequested() && o->getComponent<GA_Manager>()) ++alive;
  EXPECT_EQ(alive, 1);
}

TEST(AnalyticsEvents, AnEndpointThatIsDownLosesNothingAndGetsNothingTwice) {
  // Guards the two counters below, which the server's handler and the test both use.
  std::mutex mutex;
  int posts = 0;
  std::map<std::string, int> accepted;  // event id → times accepted
  Server server([&](const Server::Request& r) {
    std::lock_guard lock(mutex);
    // The first post gets a 503 and the second a closed connection, so both ways of failing come
    // before anything is accepted. From the third on, each event is counted by its id, and one
    // sent again after its acceptance would reach 2.
    if (++posts <= 2) return posts == 1 ? Server::answer(503, "") : Server::closing();
    for (const auto& e : nlohmann::json::parse(r.body)) ++accepted[e["id"].get<std::string>()];
    return Server::answer(200, "{}");
  });
  // A folder of this process's own: runs of the suite side by side must not share the endpoint.
  const auto assets = std::filesystem::temp_directory_path() /
                      ("sb_ads_analytics_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(assets / "config");
  std::ofstream(assets / "config/analytics.json") << nlohmann::json{
      {"endpoint", server.url("/events")},
      {"gameKey", "test-key"},
      {"batchSize", 50},
      {"timeoutSeconds", 5}}.dump();
  {
    AdsWorld w("", assets.string());
    w.load(kAnalyticsOnly, "MainMenu");
    w.run(0.05);
    // Without this check, a configuration that was not picked up would show only as a wait of 30
    // seconds.
    ASSERT_TRUE(w.services().fileAnalytics().uploading());
    for (int level = 1; level <= 3; ++level) GA_Manager::instance->OnLevelComplete(level);
    // The condition takes the lock for each look and frees it before the next frame, so the
    // handler can get in between.
    ASSERT_TRUE(w.runUntil([&] {
      std::lock_guard lock(mutex);
      return accepted.size() == 3;
    }));
    // Twelve more frames leave time for a repeated post to arrive and be counted.
    w.run(0.2);
    // Declared after the world, so it is released before the world is destroyed and does not hold
    // up a handler meanwhile.
    std::lock_guard lock(mutex);
    // A lower bound, because the accepted events may come in one post or in several.
    EXPECT_GE(posts, 3);
    for (const auto& [id, times] : accepted) EXPECT_EQ(times, 1) << id;
    for (const auto& line : w.world().log().recent())
      EXPECT_EQ(line.find("test-key"), std::string::npos) << line;
  }
  std::filesystem::remove_all(assets);
}

}  // namespace
}  // namespace game::test
