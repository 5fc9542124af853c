// Analytics: events kept in analytics.jsonl at once; configuration errors; with a loopback
// endpoint that is down, failing, slow or up, every event arrives exactly once, also across a
// restart of the service.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "loopback_server.h"
#include "platform/services/file_analytics.h"
#include "test_support.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Server = test::LoopbackServer;

// An endpoint that keeps the events of the batches it accepted, in arrival order.
class Collector {
 public:
  // Answers `failFirst` batches with 500 before accepting, each after `delay` seconds.
  explicit Collector(int failFirst = 0, double delay = 0) : failFirst_(failFirst), delay_(delay) {}

  Server::Reply operator()(const Server::Request& request) {
    std::lock_guard lock(mutex_);
    ++batches_;
    if (failFirst_ > 0) {
      --failFirst_;
      return Server::answer(500, "{}", delay_);
    }
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_array()) return Server::answer(400, "{}");
    largestBatch_ = std::max(largestBatch_, static_cast<int>(body.size()));
    for (const json& e : body) events_.push_back(e);
    headers_ = request.headers;
    return Server::answer(200, "{}", delay_);
  }
  std::vector<json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const json& e : events()) out.push_back(e["names"][0].get<std::string>());
    return out;
  }
  int largestBatch() const {
    std::lock_guard lock(mutex_);
    return largestBatch_;
  }
  std::vector<std::string> headers() const {
    std::lock_guard lock(mutex_);
    return headers_;
  }

 private:
  mutable std::mutex mutex_;
  int failFirst_;
  double delay_;
  int batches_ = 0;
  int largestBatch_ = 0;
  std::vector<json> events_;
  std::vector<std::string> headers_;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sb_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string config(const std::string& text) {
    const fs::path path = dir / "analytics.json";
    std::ofstream(path) << text;
    return path.string();
  }
  std::string endpointConfig(uint16_t port, int batchSize = 50, double timeout = 2) {
    return config(json{
        {"endpoint", "http://127.0.0.1:" + std::to_string(port) + "/events"},
        {"gameKey", "key-that-must-stay-out-of-the-log"},
        {"batchSize", batchSize},
        {"timeoutSeconds",
         timeout}}.dump());
  }

  std::unique_ptr<FileAnalytics> make(const std::string& configPath) {
    FileAnalyticsOptions options;
    options.configPath = configPath;
    options.saveDir = (dir / "save").string();
    options.log = [this](std::string_view line) { logged.emplace_back(line); };
    options.wallClock = [] { return 1700000000.25; };
    options.retryMin = 0.02;  // keep the down-endpoint cases short
    options.retryMax = 0.1;
    return std::make_unique<FileAnalytics>(std::move(options));
  }

  std::vector<json> lines() const {
    std::vector<json> out;
    std::ifstream in(dir / "save" / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line, nullptr, false));
    return out;
  }
  bool loggedContaining(const std::string& text) const {
    for (const std::string& l : logged) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Pumps, as frames would, until `done` holds; the bound only stops a broken build hanging.
  template <class Pred>
  bool pumpUntil(FileAnalytics& analytics, Pred done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      analytics.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    analytics.pump();
    return true;
  }
  // Whether the endpoint has accepted everything in the events file.
  bool allSent() const {
    std::ifstream in(dir / "save" / "analytics.sent");
    uint64_t offset = 0;
    std::error_code ec;
    return in >> offset && offset == fs::file_size(dir / "save" / "analytics.jsonl", ec);
  }
  // Every name once, in this order.
  static void expectExactlyOnce(const Collector& endpoint, const std::vector<std::string>& names) {
    EXPECT_EQ(endpoint.names(), names);
    std::map<std::string, int> ids;
    for (const json& e : endpoint.events()) ++ids[e["id"].get<std::string>()];
    EXPECT_EQ(ids.size(), names.size()) << "every event has its own id";
  }
  void add(FileAnalytics& analytics, int from, int to) {
    for (int level = from; level <= to; ++level) {
      ASSERT_TRUE(analytics.addProgressionEvent(ProgressionStatus::Complete,
                                                "Level: " + std::to_string(level)));
    }
  }
  static std::vector<std::string> levels(int from, int to) {
    std::vector<std::string> out;
    for (int level = from; level <= to; ++level) out.push_back("Level: " + std::to_string(level));
    return out;
  }

  fs::path dir;
  std::vector<std::string> logged;
};

// A port on which nothing listens (for now).
uint16_t freePort() {
  Server probe([](const Server::Request&) { return Server::answer(200, ""); });
  return probe.port();
}

TEST_F(AnalyticsTest, ShippedConfigurationKeepsEventsOnDiskOnly) {
  const fs::path shipped = fs::path(sbtest::assetsDir()) / "config" / "analytics.json";
  auto analytics = make(shipped.string());
  EXPECT_TRUE(analytics->initialize());
  EXPECT_FALSE(analytics->uploading());
}

TEST_F(AnalyticsTest, EventsLandInTheJsonlAtOnce) {
  auto analytics = make(config(R"({"endpoint": ""})"));
  ASSERT_TRUE(analytics->initialize());
  ASSERT_TRUE(analytics->addProgressionEvent(ProgressionStatus::Complete, "Level: 3"));
  ASSERT_EQ(lines().size(), 1u) << "written and flushed before the call returns";
  ASSERT_TRUE(analytics->addProgression(ProgressionStatus::Start, {"City", "Level: 4"}));
  ASSERT_TRUE(analytics->addProgressionEvent(ProgressionStatus::Fail, "Level: \"5\"\n"));

  const std::vector<json> got = lines();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]["status"], "Complete");
  EXPECT_EQ(got[0]["names"], json::array({"Level: 3"}));
  EXPECT_EQ(got[0]["time"], 1700000000.25);
  EXPECT_EQ(got[1]["status"], "Start");
  EXPECT_EQ(got[1]["names"], json::array({"City", "Level: 4"}));
  EXPECT_EQ(got[2]["status"], "Fail");
  EXPECT_EQ(got[2]["names"], json::array({"Level: \"5\"\n"})) << "names cannot break lines";
  EXPECT_NE(got[0]["id"], got[1]["id"]);
  ASSERT_EQ(analytics->recordedEvents().size(), 3u);
  EXPECT_EQ(analytics->recordedEvents()[0].names[0], "Level: 3");
}

TEST_F(AnalyticsTest, EventsWithoutProperNamesAreRefusedAndLogged) {
  auto analytics = make(config("{}"));
  const std::vector<std::vector<std::string>> bad = {{}, {""}, {"a", ""}, {"a", "b", "c", "d"}};
  for (const auto& names : bad) {
    logged.clear();
    EXPECT_FALSE(analytics->addProgression(ProgressionStatus::Complete, names));
    EXPECT_EQ(logged.size(), 1u);
  }
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(analytics->recordedEvents().empty());
}

TEST_F(AnalyticsTest, UnusableConfigurationIsReportedAndEventsAreStillKept) {
  struct Case {
    std::string text;  // empty: no file at all
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"", "cannot read"},
      {"{\"endpoint\": ", "not a JSON object"},
      {R"({"endpoint": 5})", "\"endpoint\" must be a string"},
      {R"({"endpoint": "ftp://127.0.0.1/x"})", "http:// or https://"},
      {R"({"endpoint": "/etc/passwd"})", "http:// or https://"},
      {R"({"batchSize": 0})", "batchSize"},
      {R"({"timeoutSeconds": -1})", "timeoutSeconds"},
  };
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    logged.clear();
    fs::remove(dir / "analytics.json");
    const std::string path = c.text.empty() ? (dir / "analytics.json").string() : config(c.text);
    auto analytics = make(path);
    EXPECT_FALSE(analytics->initialize());
    EXPECT_FALSE(analytics->uploading());
    EXPECT_TRUE(loggedContaining(c.reason));
    add(*analytics, 1, 1);
    EXPECT_EQ(lines().size(), static_cast<size_t>(++kept));
  }
}

TEST_F(AnalyticsTest, EndpointDownThenUpGetsEveryEventOnce) {
  const uint16_t port = freePort();
  auto analytics = make(endpointConfig(port, 3, 1));
  ASSERT_TRUE(analytics->initialize());
  EXPECT_TRUE(analytics->uploading());
  add(*analytics, 1, 5);
  ASSERT_TRUE(pumpUntil(*analytics, [&] { return loggedContaining("could not send"); }));
  add(*analytics, 6, 7);
  Collector endpoint;
  Server server(std::ref(endpoint), port);
  ASSERT_TRUE(pumpUntil(*analytics, [&] { return allSent(); }));
  analytics.reset();  // stop the worker before counting
  expectExactlyOnce(endpoint, levels(1, 7));
  EXPECT_LE(endpoint.largestBatch(), 3);
  EXPECT_EQ(lines().size(), 7u) << "sent events stay in the file";
}

TEST_F(AnalyticsTest, FailingOrSlowEndpointGetsEveryEventOnce) {
  struct Case {
    const char* name;
    int failFirst;
    double delay;
  };
  for (const Case c : {Case{"answers 500 twice", 2, 0}, Case{"answers slowly", 0, 0.3}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "save");
    Collector endpoint(c.failFirst, c.delay);
    Server server(std::ref(endpoint));
    auto analytics = make(endpointConfig(server.port(), 2, 2));
    ASSERT_TRUE(analytics->initialize());
    add(*analytics, 1, 5);
    ASSERT_TRUE(pumpUntil(*analytics, [&] { return allSent(); }));
    analytics.reset();
    expectExactlyOnce(endpoint, levels(1, 5));
  }
}

TEST_F(AnalyticsTest, RestartResumesWithoutResending) {
  const uint16_t port = freePort();
  {
    auto first = make(endpointConfig(port));
    ASSERT_TRUE(first->initialize());
    add(*first, 1, 3);  // the endpoint is down for the whole run
  }
  Collector endpoint;
  Server server(std::ref(endpoint), port);
  {
    auto second = make(endpointConfig(port));
    ASSERT_TRUE(second->initialize());
    ASSERT_TRUE(pumpUntil(*second, [&] { return allSent(); })) << "the kept events go first";
    add(*second, 4, 5);
    ASSERT_TRUE(pumpUntil(*second, [&] { return endpoint.events().size() >= 5 && allSent(); }));
  }
  {
    auto third = make(endpointConfig(port));
    ASSERT_TRUE(third->initialize());
    add(*third, 6, 6);
    ASSERT_TRUE(pumpUntil(*third, [&] { return endpoint.events().size() >= 6 && allSent(); }));
  }
  expectExactlyOnce(endpoint, levels(1, 6));
}

TEST_F(AnalyticsTest, GameKeyIsSentButNeverLogged) {
  Collector endpoint(1);
  Server server(std::ref(endpoint));
  auto analytics = make(endpointConfig(server.port()));
  ASSERT_TRUE(analytics->initialize());
  add(*analytics, 1, 1);
  ASSERT_TRUE(pumpUntil(*analytics, [&] { return allSent(); }));
  analytics.reset();
  const auto headers = endpoint.headers();
  EXPECT_NE(
      std::find(headers.begin(), headers.end(), "X-Game-Key: key-that-must-stay-out-of-the-log"),
      headers.end());
  EXPECT_TRUE(loggedContaining("could not send")) << "the failure was logged";
  EXPECT_FALSE(loggedContaining("key-that-must"));
}

TEST_F(AnalyticsTest, TornLineFromACrashIsSkippedAndLosesNoOtherEvent) {
  std::ofstream(dir / "save" / "analytics.jsonl", std::ios::binary)
      << json{{"id", "old-1"}, {"time", 1}, {"status", "Complete"}, {"names", {"Level: 1"}}}.dump()
      << "\n{\"id\": \"old-2\", \"tim";
  Collector endpoint;
  Server server(std::ref(endpoint));
  auto analytics = make(endpointConfig(server.port()));
  ASSERT_TRUE(analytics->initialize());
  add(*analytics, 2, 3);
  ASSERT_TRUE(pumpUntil(*analytics, [&] { return endpoint.events().size() >= 3 && allSent(); }));
  analytics.reset();
  expectExactlyOnce(endpoint, levels(1, 3));
  EXPECT_TRUE(loggedContaining("damaged event"));
  EXPECT_EQ(lines().size(), 4u);
}

}  // namespace
}  // namespace sb
