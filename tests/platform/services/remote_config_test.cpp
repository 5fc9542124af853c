// Remote configuration: fetched from files and from a loopback HTTP server that answers JSON,
// errors, garbage, a closed connection or silence; completions only through pump; boolean reads.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "platform/services/url_remote_config.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using Server = sbtest::LoopbackServer;

// Each config built by make holds callbacks that capture this fixture and append to responses and
// logged. The tests keep the config in a local variable, so it is destroyed before those vectors
// are.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder name, so tests of this fixture running side by
    // side do not delete each other's files.
    dir = fs::temp_directory_path() /
          ("sb_remote_config_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left files here.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // path is returned. Writing to an existing name replaces its contents.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // A service for `address` whose completions are recorded in `responses`.
  std::unique_ptr<UrlRemoteConfig> make(const std::string& address, double timeout = 10,
                                        size_t maxBytes = 1 << 20) {
    UrlRemoteConfigOptions options;
    options.address = address;
    options.timeoutSeconds = timeout;
    options.maxBytes = maxBytes;
    options.log = [this](std::string_view line) { logged.emplace_back(line); };
    auto config = std::make_unique<UrlRemoteConfig>(std::move(options));
    config->subscribe([this](const FetchResponse& r) { responses.push_back(r); });
    return config;
  }

  // Pumps (as the frames would) until a completion arrives; gives up after a generous bound that
  // only keeps a broken build from hanging.
  std::optional<FetchResponse> await(UrlRemoteConfig& config) {
    // Counting from the current size lets a test await again after an earlier completion: with one
    // response recorded, the loop ends at two. A completion pumped before this call is not
    // counted, so await must come before any other pump that could deliver it.
    const size_t before = responses.size();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (responses.size() == before && std::chrono::steady_clock::now() < giveUp) {
      config.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (responses.size() == before) return std::nullopt;
    return responses.back();
  }

  fs::path dir;
  std::vector<FetchResponse> responses;
  std::vector<std::string> logged;
};

TEST_F(RemoteConfigTest, ReadsBooleansByKeyWithDefaults) {
  const std::string path =
      write("remote.json", R"({"ads": true, "off": false, "n": 1, "s": "true"})");
  auto config = make(path);
  // Asking with both defaults shows that the argument itself comes back, not a fixed value.
  EXPECT_TRUE(config->getBool("ads", true) && !config->getBool("ads", false))
      << "nothing fetched yet: the default";
  config->fetch({}, {});
  EXPECT_TRUE(responses.empty()) << "completion waits for pump";
  auto r = await(*config);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded) << r->error;
  EXPECT_EQ(r->address, path);
  // Stored booleans must ignore the fallback and everything else must echo it. With false alone, a
  // getBool that returned false for the number would pass unnoticed.
  for (bool fallback : {false, true}) {
    EXPECT_TRUE(config->getBool("ads", fallback));
    EXPECT_FALSE(config->getBool("off", fallback));
    EXPECT_EQ(config->getBool("n", fallback), fallback) << "a number is not a boolean";
    EXPECT_EQ(config->getBool("s", fallback), fallback) << "nor a string";
    EXPECT_EQ(config->getBool("missing", fallback), fallback);
    EXPECT_EQ(config->getBool("ADS", fallback), fallback) << "keys are case-sensitive";
  }
  EXPECT_EQ(config->fetchesInFlight(), 0);
}

TEST_F(RemoteConfigTest, FileAddressForms) {
  const std::string path = write("my config.json", R"({"ads": true})");
  std::string escaped = path;
  escaped.replace(escaped.find(' '), 1, "%20");
  // The path starts with a slash, so the second form has an empty host and three slashes. The last
  // form must be unescaped to name the file on disk.
  for (const std::string& address :
       {path, "file://" + path, "file://localhost" + path, "file://" + escaped}) {
    SCOPED_TRACE(address);
    auto config = make(address);
    config->fetch({}, {});
    auto r = await(*config);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded) << r->error;
    EXPECT_TRUE(config->getBool("ads", false));
  }
}

TEST_F(RemoteConfigTest, BadFilesAndAddressesFailWithAReason) {
  struct Case {
    std::string address;
    std::string reason;  // part of the error
  };
  // Apart from its size, the big file is valid: 22 + 2000 + 2 = 2024 bytes against the limit of
  // 1000 set below, so only the limit can reject it.
  const std::vector<Case> cases = {
      {(dir / "absent.json").string(), "no such file"},
      {write("bad.json", R"({"ads": tru)"), "malformed JSON"},
      {write("array.json", "[true]"), "not a JSON object"},
      {write("big.json", "{\"ads\": true, \"pad\": \"" + std::string(2000, 'x') + "\"}"),
       "larger than 1000 bytes"},
      {dir.string(), "a folder, not a file"},
      {"ftp://127.0.0.1/remote.json", "unsupported address scheme \"ftp\""},
      {"", "no configuration address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // The log is shared by all cases and must be emptied for the count of one line below. The
    // responses may pile up, because await counts from their current size.
    logged.clear();
    auto config = make(c.address, 10, 1000);
    config->fetch({}, {});
    auto r = await(*config);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    EXPECT_NE(r->error.find(c.reason), std::string::npos) << r->error;
    EXPECT_TRUE(config->getBool("ads", true));
    EXPECT_FALSE(config->getBool("ads", false));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(c.reason), std::string::npos);
  }
}

TEST_F(RemoteConfigTest, FailedFetchKeepsTheLastGoodConfiguration) {
  const std::string path = write("remote.json", R"({"ads": true})");
  auto config = make(path);
  config->fetch({}, {});
  ASSERT_TRUE(await(*config)->succeeded);
  write("remote.json", "garbage");
  config->fetch({}, {});
  auto r = await(*config);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->succeeded);
  // The fallback is false, so true can only come from the first fetch.
  EXPECT_TRUE(config->getBool("ads", false));
  write("remote.json", R"({"other": true})");
  config->fetch({}, {});
  ASSERT_TRUE(await(*config)->succeeded);
  EXPECT_FALSE(config->getBool("ads", false)) << "a good fetch replaces the whole configuration";
}

TEST_F(RemoteConfigTest, HttpAnswers) {
  struct Case {
    const char* name;
    Server::Reply reply;
    bool succeeded;
    std::string reason;
  };
  // The 500 answer carries a usable body, so the status alone must fail it. The oversized one is
  // 5000 spaces plus two bytes, 5002 in all, and would parse as an empty object if the limit of
  // 1000 did not stop it.
  const std::vector<Case> cases = {
      {"json", Server::answer(200, R"({"ads": true})"), true, ""},
      {"server error", Server::answer(500, R"({"ads": true})"), false, "HTTP 500"},
      {"not found", Server::answer(404, ""), false, "HTTP 404"},
      {"garbage", Server::answer(200, "\x01\x02<html>"), false, "malformed JSON"},
      {"too big", Server::answer(200, std::string(5000, ' ') + "{}"), false, "larger than"},
      {"closes the connection", Server::closing(), false, ""},
      {"hangs", Server::hanging(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responses.clear();
    // The handler keeps a reference to the case, which lives in the vector and outlasts the
    // server.
    Server server([&c](const Server::Request&) { return c.reply; });
    // Short timeout, so that the silent server costs the test a fraction of a second.
    auto config = make(server.url("/remote.json"), 0.3, 1000);
    config->fetch({}, {});
    auto r = await(*config);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->succeeded, c.succeeded) << r->error;
    // An empty reason is found in any string, so for the closed and silent connections this line
    // checks nothing; the next one still demands some error text.
    EXPECT_NE(r->error.find(c.reason), std::string::npos) << r->error;
    EXPECT_EQ(r->error.empty(), c.succeeded);
    EXPECT_EQ(config->getBool("ads", false), c.succeeded);
    // One request per fetch: a failed answer is not retried.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
  }
}

TEST_F(RemoteConfigTest, RedirectsAreFollowedOnlyToHttp) {
  // The redirect target exists and holds a valid configuration, so the fetch can fail only because
  // the redirect is refused, not because the file is missing or bad.
  const std::string secret = write("secret.json", R"({"ads": true})");
  Server server([&](const Server::Request& r) {
    if (r.target == "/moved") return Server::redirect("/remote.json");
    if (r.target == "/to-file") return Server::redirect("file://" + secret);
    return Server::answer(200, R"({"ads": true})");
  });
  struct Case {
    const char* path;
    bool succeeded;
  };
  for (const Case c : {Case{"/moved", true}, Case{"/to-file", false}}) {
    SCOPED_TRACE(c.path);
    auto config = make(server.url(c.path));
    config->fetch({}, {});
    auto r = await(*config);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->succeeded, c.succeeded) << r->error;
    EXPECT_EQ(config->getBool("ads", false), c.succeeded);
  }
}

TEST_F(RemoteConfigTest, PumpDoesNotWaitForASilentServer) {
  Server server([](const Server::Request&) { return Server::hanging(); });
  auto config = make(server.url("/"), 5);
  config->fetch({}, {});
  // There is no pause between pumps. A pump that blocked until the 5 second timeout would deliver
  // a failure, and responses would no longer be empty.
  for (int frame = 0; frame < 20; ++frame) config->pump();
  EXPECT_TRUE(responses.empty());
  EXPECT_EQ(config->fetchesInFlight(), 1);
}

TEST_F(RemoteConfigTest, AttributesTravelAsEscapedQueryParameters) {
  Server server([](const Server::Request&) { return Server::answer(200, "{}"); });
  auto config = make(server.url("/cfg?v=2"));
  config->fetch({{"id", "a b&c"}}, {{"build", "7"}});
  ASSERT_TRUE(await(*config));
  ASSERT_EQ(server.requests().size(), 1u);
  // The address already has a query, so the attributes are joined with an ampersand. The one
  // inside the value becomes %26; left bare, it would start a new parameter.
  EXPECT_EQ(server.requests()[0].target, "/cfg?v=2&user.id=a%20b%26c&app.build=7");
  config->fetch({}, {});
  ASSERT_TRUE(await(*config));
  // Attributes belong to a single fetch and are not carried over to the next.
  EXPECT_EQ(server.requests()[1].target, "/cfg?v=2");
}

TEST_F(RemoteConfigTest, DestroyingTheServiceDuringAFetchIsSafe) {
  Server server([](const Server::Request&) { return Server::hanging(); });
  {
    auto config = make(server.url("/"), 10);
    config->fetch({}, {});
    config->fetch({}, {});
    // Leaves scope with both workers inside curl: they are cancelled and joined, not left
    // writing into a freed service.
  }
  // Cancelled fetches deliver no completion, not even during destruction.
  EXPECT_TRUE(responses.empty());
}

TEST_F(RemoteConfigTest, HandlersCanBeRemovedEvenFromInsideAHandler) {
  const std::string path = write("remote.json", R"({"ads": true})");
  auto config = make(path);  // its recording handler is id 1
  int a = 0;
  int b = 0;
  // Declared ahead of the first handler, which captures it by reference and reads it at delivery,
  // after the second subscribe has filled it in.
  RemoteConfig::HandlerId idB = 0;
  const RemoteConfig::HandlerId idA = config->subscribe([&](const FetchResponse&) {
    ++a;
    config->unsubscribe(idB);  // b, subscribed after a, must not run in this very delivery
  });
  idB = config->subscribe([&](const FetchResponse&) { ++b; });
  config->fetch({}, {});
  ASSERT_TRUE(await(*config));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  config->unsubscribe(idA);
  config->unsubscribe(12345);  // unknown: nothing
  config->fetch({}, {});
  ASSERT_TRUE(await(*config));
  EXPECT_EQ(a, 1);
  // The recording handler is untouched by the removals and saw both fetches.
  EXPECT_EQ(responses.size(), 2u);
}

}  // namespace
}  // namespace sb
