// Analytics: events kept in analytics.jsonl at once; configuration errors; with a loopback
// endpoint that is down, failing, slow, redirecting, long-winded or up, every event arrives
// exactly once, also across a restart of the service; links, pipes and folders in place of the
// service's files; lines past the bounds; a fault that recurs at every frame said once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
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
using Server = sbtest::LoopbackServer;

// An endpoint that keeps the events of the batches it accepted, in arrival order.
class Collector {
 public:
  // Answers `failFirst` batches with 500 before accepting, each after `delay` seconds.
  explicit Collector(int failFirst = 0, double delay = 0) : failFirst_(failFirst), delay_(delay) {}
  // Answers the first requests with `first` (in turn, without taking their events), then accepts
  // every batch with `accept`.
  Collector(std::vector<Server::Reply> first, Server::Reply accept)
      : failFirst_(0), delay_(0), first_(std::move(first)), accept_(std::move(accept)) {}

  // Refusals come first, then the scripted replies, then acceptance; only an accepted batch leaves
  // its events in the record. The lock covers the whole call, because the test reads the record
  // while the server is answering.
  Server::Reply operator()(const Server::Request& request) {
    std::lock_guard lock(mutex_);
    ++batches_;
    if (failFirst_ > 0) {
      --failFirst_;
      return Server::answer(500, "{}", delay_);
    }
    if (!first_.empty()) {
      Server::Reply reply = first_.front();
      first_.erase(first_.begin());
      return reply;
    }
    // Parsing without exceptions turns a broken body into a discarded value, which is not an array
    // and so gets a 400 like any other wrong shape.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_array()) return Server::answer(400, "{}");
    largestBatch_ = std::max(largestBatch_, static_cast<int>(body.size()));
    ++accepted_;
    // Events are recorded before the delayed reply goes out. A sender that gave up waiting and
    // posted again would therefore show up here as a duplicate.
    for (const json& e : body) events_.push_back(e);
    headers_ = request.headers;
    Server::Reply reply = accept_;
    reply.delaySeconds = delay_;
    return reply;
  }
  // Returns a copy taken under the lock, so the caller can go through it while further batches
  // arrive.
  std::vector<json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Takes no lock of its own: events() does, and locking a std::mutex twice on one thread is not
  // allowed. Only the first name of an event is read.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const json& e : events()) out.push_back(e["names"][0].get<std::string>());
    return out;
  }
  size_t accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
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
  std::vector<Server::Reply> first_;
  Server::Reply accept_ = Server::answer(200, "{}");
  int batches_ = 0;
  size_t accepted_ = 0;
  int largestBatch_ = 0;
  std::vector<json> events_;
  std::vector<std::string> headers_;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  // The folder's name is the same from run to run when the seed is, so leftovers of an earlier run
  // are removed first.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sb_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The temporary stream is closed at the end of its statement, so the text is written out before
  // the path is returned. A second call replaces the text.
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

  // The service gets a callback that writes to this fixture's `logged`, so it must not outlive the
  // fixture. The wall clock stands still, which lets a test compare an event's time exactly.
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

  // A line that is not JSON still yields an entry, a discarded value, so the size counts lines
  // rather than good events.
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
    // The cursor file holds a byte offset into the events file; everything is sent when it equals
    // that file's size. A missing or unreadable cursor fails the read and gives false, and with
    // `ec` a missing events file gives an error value instead of an exception.
    std::ifstream in(dir / "save" / "analytics.sent");
    uint64_t offset = 0;
    std::error_code ec;
    return in >> offset && offset == fs::file_size(dir / "save" / "analytics.jsonl", ec);
  }
  // Every name once, in this order.
  static void expectExactlyOnce(const Collector& endpoint, const std::vector<std::string>& names) {
    // Comparing the whole list catches a lost, repeated or reordered event. The ids are counted
    // apart from that, since two events with different names could still share one.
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
  // Must build the same text as add(), or expectExactlyOnce() fails on names that were sent
  // correctly.
  static std::vector<std::string> levels(int from, int to) {
    std::vector<std::string> out;
    for (int level = from; level <= to; ++level) out.push_back("Level: " + std::to_string(level));
    return out;
  }

  fs::path dir;
  std::vector<std::string> logged;
};

// Runs `work` on a thread of its own and waits up to 10 s for it: a step that blocks (opening a
// named pipe that has no other end) fails the test instead of hanging it. `unblock` then opens
// the pipe's other end, so that the thread ends.
bool finishesSoon(const std::function<void()>& work, const fs::path& pipe) {
  // The future's destructor waits for the thread, so returning early would not help while the
  // thread is blocked; it has to be released first.
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  // Opened for both reading and writing, the pipe has the missing end whichever one the thread
  // waits for, and O_NONBLOCK keeps this open from blocking in turn. It is closed only after the
  // thread has ended.
  const int reader = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  done.wait();
  if (reader >= 0) ::close(reader);
  return false;
}

// A file that does not exist reads as an empty string, so a dangling link's target can be compared
// before and after as well.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A port on which nothing listens (for now).
uint16_t freePort() {
  // The probe's port is given back when the function returns, so posts to it find no listener
  // until a test starts a Server on the same number.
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
  // The name holds quotes and a newline. Written unescaped, the newline would split the event over
  // two lines and the count below would be four.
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
  // The wall clock stands still here, so an id made from the time alone would fail.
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
  // The events file is not cleared between cases, so the expected count grows by one with each: an
  // event lost after a failed initialize() shows at once.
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
  // Waits for a logged failure, so a send has met the dead port before two more events are added
  // and the server appears on it.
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
  // The first case costs two refused posts before anything is accepted. In the second each answer
  // takes 0.3 s, well within the timeout of 2 s, so slowness alone must not cause a second post.
  for (const Case c : {Case{"answers 500 twice", 2, 0}, Case{"answers slowly", 0, 0.3}}) {
    SCOPED_TRACE(c.name);
    // The folder is not made again here, so the service has to create it itself before it can keep
    // events.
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
  // One collector serves the second and the third run, so an event sent again after a restart
  // appears twice in its list.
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
  // One refused post makes the service log a failure, the occasion on which the key could slip
  // into the log.
  Collector endpoint(1);
  Server server(std::ref(endpoint));
  auto analytics = make(endpointConfig(server.port()));
  ASSERT_TRUE(analytics->initialize());
  add(*analytics, 1, 1);
  ASSERT_TRUE(pumpUntil(*analytics, [&] { return allSent(); }));
  analytics.reset();
  // headers() returns a new copy at each call, so one is kept: begin() and end() must come from
  // the same vector.
  const auto headers = endpoint.headers();
  EXPECT_NE(
      std::find(headers.begin(), headers.end(), "X-Game-Key: key-that-must-stay-out-of-the-log"),
      headers.end());
  EXPECT_TRUE(loggedContaining("could not send")) << "the failure was logged";
  EXPECT_FALSE(loggedContaining("key-that-must"));
}

TEST_F(AnalyticsTest, TornLineFromACrashIsSkippedAndLosesNoOtherEvent) {
  // One whole event, then half of one with no newline. The next event has to start on a line of
  // its own, or it would be joined to the half and lost; the file ends with four lines, the torn
  // one included.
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

// What stands at the name of one of the service's files before the game starts.
enum class Standing { LinkToAFile, DanglingLink, Pipe, Folder };

const char* nameOf(Standing s) {
  switch (s) {
    case Standing::LinkToAFile:
      return "a link to a file outside";
    case Standing::DanglingLink:
      return "a dangling link";
    case Standing::Pipe:
      return "a named pipe";
    case Standing::Folder:
      return "a folder";
  }
  return "";
}

// Puts `what` at `path`; `outside` is the link's target (created for LinkToAFile).
void put(Standing what, const fs::path& path, const fs::path& outside) {
  switch (what) {
    case Standing::LinkToAFile:
      std::ofstream(outside) << "the player's own file\n";
      fs::create_symlink(outside, path);
      break;
    case Standing::DanglingLink:
      fs::create_symlink(outside, path);
      break;
    case Standing::Pipe:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Standing::Folder:
      // The entry inside keeps the folder from being empty, so a plain remove() or a rename over
      // it fails.
      fs::create_directories(path / "inside");
      break;
  }
}

const Standing kEveryStanding[] = {Standing::LinkToAFile, Standing::DanglingLink, Standing::Pipe,
                                   Standing::Folder};

// Something other than a regular file at one of the service's names: nothing is written through
// it and nothing waits on it, every kept event reaches the endpoint once, and a regular file of
// the game's own takes its place. At the events file the thing is kept aside with one line; at
// the cursor (or its temporary name) the cursor is set aside and the events are sent again from
// the file.
TEST_F(AnalyticsTest, LinksPipesAndFoldersAtItsFilesAreNotUsed) {
  struct Place {
    const char* name;
    int batch;   // events a post carries
    int events;  // events added
  };
  // Three events at two to a post need at least two posts, so the cursor cases go beyond a single
  // batch.
  const Place kPlaces[] = {
      {"analytics.jsonl", 50, 2}, {"analytics.sent", 2, 3}, {"analytics.sent.tmp", 2, 3}};
  for (const Place& place : kPlaces) {
    for (const Standing what : kEveryStanding) {
      SCOPED_TRACE(std::string(place.name) + " is " + nameOf(what));
      const bool eventsFile = std::string(place.name) == "analytics.jsonl";
      fs::remove_all(dir / "save");
      // The link's target lies beside the save folder and survives its removal, so it is cleared
      // separately; otherwise a dangling link would find the file of an earlier case.
      fs::remove_all(dir / "outside");
      fs::create_directories(dir / "save");
      const fs::path at = dir / "save" / place.name;
      const fs::path outside = dir / "outside";
      put(what, at, outside);
      const std::string before = readAll(outside);
      logged.clear();
      Collector endpoint;
      Server server(std::ref(endpoint));
      // Declared out here because the work runs on another thread and the service has to live on
      // after it ends.
      std::unique_ptr<FileAnalytics> analytics;
      ASSERT_TRUE(finishesSoon(
          [&] {
            analytics = make(endpointConfig(server.port(), place.batch));
            analytics->initialize();
            add(*analytics, 1, place.events);
          },
          at))
          << "blocked opening " << place.name;
      ASSERT_TRUE(pumpUntil(*analytics, [&] {
        return endpoint.events().size() >= static_cast<size_t>(place.events) && allSent();
      }));
      analytics.reset();
      expectExactlyOnce(endpoint, levels(1, place.events));
      EXPECT_EQ(readAll(outside), before) << "nothing written through the link";
      const fs::path own = dir / "save" / (eventsFile ? "analytics.jsonl" : "analytics.sent");
      // symlink_status does not follow links, so a link to a regular file would not pass as the
      // game's own.
      EXPECT_EQ(fs::symlink_status(own).type(), fs::file_type::regular);
      if (!eventsFile) continue;
      EXPECT_EQ(lines().size(), 2u);
      EXPECT_EQ(fs::exists(fs::symlink_status(outside)), what == Standing::LinkToAFile)
          << "a dangling link's target is not created";
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "save" / "analytics.jsonl.aside-1")));
      int said = 0;
      for (const std::string& l : logged) said += l.find("kept aside") != std::string::npos;
      EXPECT_EQ(said, 1);
    }
  }
}

TEST_F(AnalyticsTest, ConfigurationThatIsAPipeIsRefusedWithoutWaiting) {
  const fs::path path = dir / "analytics.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  std::unique_ptr<FileAnalytics> analytics;
  // Starts as true, so that false below can only come from initialize().
  bool initialized = true;
  ASSERT_TRUE(finishesSoon(
      [&] {
        analytics = make(path.string());
        initialized = analytics->initialize();
      },
      path));
  EXPECT_FALSE(initialized);
  EXPECT_TRUE(loggedContaining("named pipe"));
}

// Lines no game writes, left in the events file: each is skipped with one line, the rest sent.
TEST_F(AnalyticsTest, LinesPastTheBoundsAreSkippedAndTheRestSent) {
  const auto event = [](const std::string& name) {
    return json{{"id", name}, {"time", 1}, {"status", "Complete"}, {"names", {name}}}.dump() + "\n";
  };
  struct Case {
    const char* name;
    std::string line;
    const char* said;
  };
  const size_t deep = 100000;
  // The length is checked ahead of the nesting: 100,000 brackets each way make a line of 200 KB,
  // reported for its bytes. The 1,000-deep line has only 2,000 brackets, so it passes the length
  // check and is reported as nested; 20 levels inside an object are already too many.
  const std::vector<Case> cases = {
      {"nested 100,000 deep (200 KB)",
       "{\"id\":" + std::string(deep, '[') + std::string(deep, ']') + "}\n", "bytes"},
      {"nested 1,000 deep (2 KB)", std::string(1000, '[') + std::string(1000, ']') + "\n",
       "nested"},
      {"nested in an object", "{\"a\":" + std::string(20, '[') + std::string(20, ']') + "}\n",
       "nested"},
      {"one byte over the length", "{\"id\":\"" + std::string(4096, 'x') + "\"}\n", "bytes"},
      {"5 MB long", "{\"id\":\"" + std::string(5 << 20, 'x') + "\"}\n", "bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    // The bad line stands between two good events and another follows through add(), so the cursor
    // has to move past it, not stop at it.
    std::ofstream(dir / "save" / "analytics.jsonl", std::ios::binary)
        << event("Level: 1") << c.line << event("Level: 2");
    logged.clear();
    Collector endpoint;
    Server server(std::ref(endpoint));
    auto analytics = make(endpointConfig(server.port()));
    ASSERT_TRUE(analytics->initialize());
    add(*analytics, 3, 3);
    ASSERT_TRUE(pumpUntil(*analytics, [&] { return endpoint.events().size() >= 3 && allSent(); }));
    analytics.reset();
    expectExactlyOnce(endpoint, levels(1, 3));
    int said = 0;
    for (const std::string& l : logged) said += l.find("skipped") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(loggedContaining(c.said));
  }
}

TEST_F(AnalyticsTest, AnEventTooLongToKeepIsRefused) {
  auto analytics = make(config("{}"));
  // No initialize() is called; events are kept without it. The limit lies between the two names:
  // 5,000 characters are refused, 3,000 are kept.
  EXPECT_FALSE(analytics->addProgressionEvent(ProgressionStatus::Complete, std::string(5000, 'x')));
  EXPECT_TRUE(loggedContaining("not recorded"));
  EXPECT_TRUE(analytics->addProgressionEvent(ProgressionStatus::Complete, std::string(3000, 'x')));
  EXPECT_EQ(lines().size(), 1u);
}

// A collector that redirects, or answers at length: a redirect is no delivery and is not followed
// (so no body-less GET, and the key goes to no other host); a 2xx is delivery whatever follows it.
// Either way every event arrives once.
TEST_F(AnalyticsTest, RedirectsAndLongAnswersDeliverEveryEventOnce) {
  Collector elsewhere;
  Server otherHost(std::ref(elsewhere));
  const auto redirect = [](int status, std::string to) {
    Server::Reply r = Server::redirect(std::move(to));
    r.status = status;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<Server::Reply> first;  // before the collector accepts
    Server::Reply accept;
  };
  const std::string away = otherHost.url("/events");
  // `first` uses up its replies before anything is accepted, so the redirecting cases see one or
  // two refusals. The others accept at once with bodies from nothing to 8 MB, where a sender that
  // took a long body for a failure would post the batch again.
  const std::vector<Case> cases = {
      {"301 to itself", {redirect(301, "/elsewhere")}, Server::answer(200, "{}")},
      {"302 to itself", {redirect(302, "/elsewhere")}, Server::answer(200, "{}")},
      {"307 to itself", {redirect(307, "/elsewhere")}, Server::answer(200, "{}")},
      {"308 to itself", {redirect(308, "/elsewhere")}, Server::answer(200, "{}")},
      {"302 to another host",
       {redirect(302, away), redirect(302, away)},
       Server::answer(200, "{}")},
      {"200 with 65 KiB", {}, Server::answer(200, std::string(65 * 1024, 'x'))},
      {"200 with 8 MB", {}, Server::answer(200, std::string(8 << 20, 'x'))},
      {"201 with 1 MB", {}, Server::answer(201, std::string(1 << 20, 'x'))},
      {"204, nothing", {}, Server::answer(204, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    Collector endpoint(c.first, c.accept);
    Server server(std::ref(endpoint));
    auto analytics = make(endpointConfig(server.port(), 3));
    ASSERT_TRUE(analytics->initialize());
    add(*analytics, 1, 6);
    ASSERT_TRUE(pumpUntil(*analytics, [&] { return allSent(); }));
    analytics.reset();
    expectExactlyOnce(endpoint, levels(1, 6));
    const auto requests = server.requests();
    // Each request is either answered by a scripted reply or an accepted batch. One redirect and
    // six events in two posts of three make 3 requests; a request without a batch in it, as after
    // a redirect followed by GET, gets a 400 and breaks the sum.
    EXPECT_EQ(requests.size(), c.first.size() + endpoint.accepted()) << "no batch posted twice";
    for (const auto& r : requests) EXPECT_EQ(r.method, "POST") << r.target;
  }
  EXPECT_TRUE(otherHost.requests().empty()) << "nothing (and no key) went to the other host";
}

// A fault that recurs at every frame costs one line, and one more when it ends.
TEST_F(AnalyticsTest, AnEventsFileThatCannotBeOpenedIsSaidOnce) {
  // A regular file stands where a folder is needed, so `save` below it cannot be created and no
  // events file can be opened.
  std::ofstream(dir / "not-a-folder") << "x";
  FileAnalyticsOptions options;
  options.configPath = config("{}");
  options.saveDir = (dir / "not-a-folder" / "save").string();
  options.log = [this](std::string_view line) { logged.emplace_back(line); };
  // Declared before `analytics`, which reads it through a reference, so it lives longer. The loop
  // moves it by 1/60 s a frame: 1,000 frames are about 16.7 s on this clock and need no real
  // waiting.
  double clock = 0;
  options.clock = [&clock] { return clock; };
  FileAnalytics analytics(std::move(options));
  analytics.initialize();
  // Leaves out what initialize() said, so the count covers the frames alone.
  logged.clear();
  for (int frame = 0; frame < 1000; ++frame) {
    // Ten events, at frames 0, 100 and so on to 900. Each is still accepted, as add() asserts, and
    // together they may log no more than the single line.
    if (frame % 100 == 0) add(analytics, frame, frame);
    analytics.pump();
    clock += 1.0 / 60;
  }
  EXPECT_EQ(logged.size(), 1u) << "1,000 frames of one fault";
}

}  // namespace
}  // namespace sb
