#pragma once
// UrlRemoteConfig: the remote configuration, fetched as one JSON object from an address.
//
// Addresses: http:// and https:// go through libcurl (certificates checked, the timeout bounds
// the whole exchange, answers above the size cap are refused); file:// addresses and plain paths
// are read from disk. Any other scheme fails at once with a reason. An answer that is not a JSON
// object, an HTTP status outside 2xx, an unreachable or silent server: the fetch fails, and the
// configuration of the last successful fetch stays.
//
// Attributes passed to fetch() travel as query parameters "user.NAME" and "app.NAME" of an
// http(s) address; file addresses take none.
//
// Threads: each web fetch is an HttpExchange (a worker thread of its own on the desktop, the
// browser's fetch in the web build), whose answer goes to a result queue. Handlers, the
// configuration and the log are the main thread's; pump() moves results across. The destructor
// cancels running fetches (joining the desktop's workers within about 50 ms of the cancel), so
// nothing outlives the service.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/http_client.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_types.h"

namespace sb {

// Reads a configuration answer: a JSON object whose boolean members land in `bools` (other
// members are ignored). On failure returns why ("malformed JSON", not an object) and leaves
// `bools` as it was; "" on success. Pure: the fetch workers call it, and so does the fuzzer.
std::string parseRemoteConfig(const std::string& body,
                              std::map<std::string, bool, std::less<>>* bools);

struct UrlRemoteConfigOptions {
  std::string address;                          // where the configuration lives
  double timeoutSeconds = kHttpTimeoutSeconds;  // whole exchange, http(s) only
  size_t maxBytes = 1 << 20;                    // largest configuration accepted
  LogFn log;                                    // a line per failed fetch; may be empty
};

class UrlRemoteConfig final : public RemoteConfig {
 public:
  explicit UrlRemoteConfig(UrlRemoteConfigOptions options);
  ~UrlRemoteConfig() override;
  UrlRemoteConfig(const UrlRemoteConfig&) = delete;
  UrlRemoteConfig& operator=(const UrlRemoteConfig&) = delete;

  HandlerId subscribe(Handler handler) override;
  void unsubscribe(HandlerId id) override;
  void fetch(const ConfigAttributes& user, const ConfigAttributes& app) override;
  bool getBool(std::string_view key, bool fallback) const override;
  void pump() override;

  // Fetches started whose completion has not been delivered yet.
  int fetchesInFlight() const { return inFlight_; }

 private:
  // What a worker hands back.
  struct Outcome {
    int fetch = 0;  // order of the fetch() call
    FetchResponse response;
    std::map<std::string, bool, std::less<>> bools;
  };
  // What an exchange shares with the service; kept alive by whichever of them ends last.
  struct Shared {
    MainThreadQueue<Outcome> outcomes;
  };

  // A file address's whole job: read, check, parse.
  static Outcome readLocal(int fetch, const std::string& address, size_t maxBytes);
  // A web answer checked and parsed (on the exchange's thread: touches nothing of the service).
  static Outcome outcomeOf(int fetch, const std::string& address, HttpResponse answer);
  void dropFinishedExchanges();
  void deliver(const FetchResponse& response);

  UrlRemoteConfigOptions options_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::unique_ptr<HttpExchange>> exchanges_;
  std::vector<std::pair<HandlerId, Handler>> handlers_;
  HandlerId nextHandler_ = 1;
  int nextFetch_ = 1;
  int appliedFetch_ = 0;  // the newest fetch whose configuration is in bools_
  int inFlight_ = 0;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<Outcome> delivering_;  // reused by pump()
};

}  // namespace sb
