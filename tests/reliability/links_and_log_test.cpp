// What leaves the game and what its log gives away: links open only for http and https; the
// services check certificates; no authored id, device id, key or address reaches the log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "child_process.h"
#include "loopback_server.h"
#include "platform/app/app_requests.h"
#include "platform/core/world.h"
#include "platform/services/http_client.h"
#include "platform/store/memory_store.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;
using sbtest::LoopbackServer;

TEST(Links, OnlyHttpAndHttpsAddressesOpenAndARefusalIsLoggedWithoutTheAddress) {
  MemoryStore store;
  World world(store);
  world.log().setEcho(false);
  AppRequests& app = world.addModule(std::make_unique<AppRequests>(world.log()));
  std::vector<std::string> opened;
  app.setUrlOpener([&](const std::string& url) { opened.push_back(url); });
  const std::string refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript:alert(document.cookie)",
      "data:text/html,<script>alert(1)</script>",
      "ftp://127.0.0.1/x",
      "intent://scan/#Intent;scheme=zxing;end",
      "mailto:help@example.invalid",
      "http:/one-slash",
      "https://",
      " https://leading-space.example",
      "https://a b.example",
      "https://example.invalid/\nnext",
      "httpx://example.invalid",
      "",
      // Only printable ASCII goes out.
      "https://example.invalid/\vnext",
      "https://example.invalid/\x01",
      "https://example.invalid/\x1b[2J",
      std::string("https://example.invalid/\0after", 30),
      "https://example.invalid/\x7f",
      "https://ex\xc3\xa4mple.invalid/",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    world.log().mark();
    EXPECT_FALSE(app.openUrl(url));
    EXPECT_EQ(world.log().countSinceMark("link refused (only http and https addresses open)"), 1u);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(app.lastOpenedUrl(), "");
  for (const std::string& line : world.log().recent())
    EXPECT_EQ(line, "link refused (only http and https addresses open)");

  for (const char* url : {"http://example.invalid/a?b=c", "HTTPS://Example.invalid/help"}) {
    EXPECT_TRUE(app.openUrl(url));
    EXPECT_EQ(app.lastOpenedUrl(), url);
  }
  EXPECT_EQ(opened.size(), 2u);
}

// A loopback https server with a self-signed certificate (openssl s_server): the services'
// exchange refuses it for its certificate, not for want of a connection.
TEST(Certificates, AServerWithASelfSignedCertificateIsRefused) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
  const fs::path dir = fs::temp_directory_path() / ("sb-tls-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  // The certificate names the very address the client will ask for, so a host name mismatch cannot
  // be the reason for the refusal; what remains is that nobody trusted signed it.
  const Finished made = runToEnd({"/bin/sh", "-c",
                                  "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                  "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                      key + " -out " + cert});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // A free port: a listener the system picked, closed again.
  uint16_t port = 0;
  {
    // The probe gives its port back at the closing brace, before the openssl server has to bind
    // it.
    LoopbackServer probe([](const LoopbackServer::Request&) { return LoopbackServer::closing(); });
    port = probe.port();
  }
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  Child server({"/usr/bin/openssl", "s_server", "-accept", accept, "-cert", cert, "-key", key,
                "-www", "-quiet"});
  HttpResponse answer;
  const std::atomic<bool> cancel{false};
  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(port) + "/remote.json";
  request.timeoutSeconds = 5;
  // Up to 50 tries with a tenth of a second between them, so about 5 seconds of waiting plus the
  // time of the requests themselves.
  for (int attempt = 0; attempt < 50; ++attempt) {  // until the server listens (bounded)
    answer = performHttp(request, cancel);
    // Leaving out the first letter matches both "Connect" and "connect". Any other outcome ends
    // the loop, a successful answer included, and is judged below.
    if (answer.error.find("onnect") == std::string::npos) break;
    usleep(100 * 1000);
  }
  server.kill();
  fs::remove_all(dir);
  EXPECT_FALSE(answer.transferred);
  // A server that never came up would also leave transferred false, so the error itself has to
  // speak of the certificate.
  EXPECT_NE(answer.error.find("certificate"), std::string::npos) << answer.error;
}

// Every string the designers authored as an id or an address, from the files the game ships.
std::vector<std::string> authoredSecrets() {
  std::vector<std::string> out;
  const fs::path assets = SB_ASSETS_DIR;
  const auto prefab =
      nlohmann::json::parse(readFileText((assets / "prefabs/ad_services.json").string()));
  // A std::function rather than auto, because the lambda calls itself by name to go down through
  // nested objects and arrays.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (const auto& [name, value] : j.items()) {
        // Case matters: a field called "bannerID" or "appId" counts, "grid" does not.
        const bool idLike = name.size() >= 2 && (name.ends_with("ID") || name.ends_with("Id"));
        // Empty strings must stay out: a search for one succeeds at position 0 of any text and
        // would fail the log test.
        if (idLike && value.is_string() && !value.get<std::string>().empty())
          out.push_back(value.get<std::string>());
        walk(value);
      }
    } else if (j.is_array()) {
      for (const auto& v : j) walk(v);
    }
  };
  walk(prefab);
  for (const auto& e : fs::directory_iterator(assets / "config")) {
    // The false turns exceptions off: a file that is not JSON yields a discarded value, which is
    // not an object and is skipped on the next line.
    const auto config = nlohmann::json::parse(readFileText(e.path().string()), nullptr, false);
    if (!config.is_object()) continue;
    // Unlike in the prefab, every non-empty string at the top level counts here, whatever its
    // name.
    for (const auto& [name, value] : config.items())
      if (value.is_string() && !value.get<std::string>().empty())
        out.push_back(value.get<std::string>());
  }
  return out;
}

// What the log cannot print is written as \xNN in memory, on the terminal and in the file: no
// line can move the cursor, clear the screen or cut a line in two.
TEST(Log, WhatItCannotPrintIsEscaped) {
  const fs::path file = fs::temp_directory_path() / ("sb-log-escape-" + std::to_string(getpid()));
  fs::remove(file);
  Log log;
  log.setEcho(false);
  ASSERT_TRUE(log.openFile(file.string()));
  const struct {
    std::string written, kept;
  } cases[] = {
      {std::string("a NUL\0here", 10), "a NUL\\x00here"},
      {"ESC\x1b[2Jclears", "ESC\\x1b[2Jclears"},
      {"a vertical\vtab and \x01", "a vertical\\x0btab and \\x01"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"DEL\x7f", "DEL\\x7f"},
      {"a C1 control \xc2\x9b", "a C1 control \\xc2\\x9b"},
      {"Loading\xe2\x80\xa6 100 \xc3\x97 2", "Loading\xe2\x80\xa6 100 \xc3\x97 2"},
  };
  std::string expectedFile;
  for (const auto& c : cases) {
    log.write(c.written);
    EXPECT_EQ(log.recent().back(), c.kept);
    expectedFile += c.kept + "\n";
  }
  EXPECT_EQ(readFileText(file.string()), expectedFile);
  fs::remove(file);
}

// Plays scenarios against a copy of the assets with a known key and endpoint added, then searches
// the log they wrote for each forbidden string.
TEST(Log, NoAuthoredIdKeyOrAddressIsLogged) {
  const auto secrets = authoredSecrets();
  // Without a minimum, a renamed field or moved file could leave the list nearly empty and the
  // test would pass having checked little.
  ASSERT_GE(secrets.size(), 5u);  // the ad unit ids and the test device id at least
  const fs::path work = fs::temp_directory_path() / ("sb-log-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "assets" / "config");
  // The same assets with an analytics endpoint and key, so that they are in play too.
  LoopbackServer endpoint(
      [](const LoopbackServer::Request&) { return LoopbackServer::answer(200, "{}"); });
  const fs::path source = SB_ASSETS_DIR;
  // Everything but config is only linked; config gets real copies, so that writing analytics.json
  // below cannot reach through a link into the source assets.
  for (const auto& e : fs::directory_iterator(source))
    if (e.path().filename() != "config")
      fs::create_symlink(e.path(), work / "assets" / e.path().filename());
  for (const auto& e : fs::directory_iterator(source / "config"))
    fs::copy_file(e.path(), work / "assets" / "config" / e.path().filename());
  const std::string gameKey = "authored-game-key-51f0";
  const std::string collect = endpoint.url("/collect");
  // Comes after the copying: copy_file fails when its target already exists, and this content has
  // to win over a shipped file of that name.
  writeFileText((work / "assets/config/analytics.json").string(),
                nlohmann::json{{"endpoint", collect}, {"gameKey", gameKey}}.dump());
  std::vector<std::string> forbidden = secrets;
  forbidden.push_back(gameKey);
  forbidden.push_back(collect);
  // Host and port on their own catch a log line that drops the scheme or path of the endpoint.
  forbidden.push_back("127.0.0.1:" + std::to_string(endpoint.port()));

  // All the scenarios are given this one log, which is read once after the last of them.
  const fs::path log = work / "game.log";
  for (const char* scenario : {"ads_rewarded_video.scn", "ads_banner_and_event.scn",
                               "ads_second_network.scn", "menus_main_menu.scn"}) {
    const Finished run =
        runToEnd({SB_SWITCHBACK, "--scenario",
                  (fs::path(SB_SOURCE_DIR) / "tests/scenarios" / scenario).string(), "--assets",
                  (work / "assets").string(), "--log", log.string()});
    EXPECT_EQ(run.exitCode, 0) << scenario << ": " << run.err;
  }
  const std::string text = readFileText(log.string());
  // In an empty log no search could find anything, so the checks below would prove nothing.
  EXPECT_FALSE(text.empty());
  for (const std::string& s : forbidden) EXPECT_EQ(text.find(s), std::string::npos) << s;
  fs::remove_all(work);
}

}  // namespace
}  // namespace sb::test
