#pragma once
// RemoteConfig: what the game uses of the remote configuration service — start a fetch, hear when
// it completes, read booleans of the fetched configuration by key. UrlRemoteConfig fetches from a
// file or an http(s) address; a real service's adapter implements the same calls.
//
// Main thread only. fetch() never blocks; its completion reaches the handlers from inside pump(),
// between frames.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sb {

// Attributes a fetch carries about the player and the application (the game sends none).
using ConfigAttributes = std::map<std::string, std::string>;

struct FetchResponse {
  bool succeeded = false;
  std::string error;    // why it failed; empty on success
  std::string address;  // where it was fetched from
};

class RemoteConfig {
 public:
  using Handler = std::function<void(const FetchResponse&)>;
  using HandlerId = int;

  virtual ~RemoteConfig() = default;

  // Adds a handler for every later completion; returns the id that unsubscribe() takes.
  virtual HandlerId subscribe(Handler handler) = 0;
  // Removes a handler; an unknown id does nothing. Safe from inside a handler.
  virtual void unsubscribe(HandlerId id) = 0;

  // Starts a fetch; the handlers hear of its end. A failed fetch keeps the configuration of the
  // last one that succeeded (none at first).
  virtual void fetch(const ConfigAttributes& user, const ConfigAttributes& app) = 0;

  // The configuration's boolean under `key`; `fallback` when there is no such key or its value is
  // not a boolean, or nothing has been fetched yet.
  virtual bool getBool(std::string_view key, bool fallback) const = 0;

  // Delivers completions that have arrived. The engine calls it between frames.
  virtual void pump() = 0;
};

}  // namespace sb
