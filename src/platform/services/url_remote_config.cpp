#include "platform/services/url_remote_config.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/core/regular_file.h"
#include "platform/services/http_client.h"

namespace sb {

namespace {

// ---------------------------------------------------------------------------------------------
// Addresses

enum class Scheme { Http, File, Unsupported, Empty };

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

Scheme schemeOf(std::string_view address, std::string* scheme) {
  if (address.empty()) return Scheme::Empty;
  const size_t sep = address.find("://");
  if (sep == std::string_view::npos) return Scheme::File;  // a plain path
  *scheme = lower(address.substr(0, sep));
  if (*scheme == "http" || *scheme == "https") return Scheme::Http;
  if (*scheme == "file") return Scheme::File;
  return Scheme::Unsupported;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// address (percent escapes decoded; "localhost" as host allowed), or the
// plain path itself.
std::string filePath(std::string_view address) {
  if (address.find("://") == std::string_view::npos) return std::string(address);
  std::string_view rest = address.substr(address.find("://") + 3);
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 &&
        hexDigit(rest[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2])));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  return out;
}

std::string queryOf(const ConfigAttributes& user, const ConfigAttributes& app) {
  std::string query;
  auto add = [&query](std::string_view prefix, const ConfigAttributes& attributes) {
    for (const auto& [name, value] : attributes) {
      query += query.empty() ? "" : "&";
      query += urlEscape(std::string(prefix) + name) + "=" + urlEscape(value);
    }
  };
  add("user.", user);
  add("app.", app);
  return query;
}

std::string withQuery(const std::string& address, const std::string& query) {
  if (query.empty()) return address;
  return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

// ---------------------------------------------------------------------------------------------
// Reading the answer

// Reads a regular file of at most maxBytes into `body`; on failure, returns why, naming the path.
std::string readFile(const std::string& path, size_t maxBytes, std::string* body) {
  std::string why;
  if (readRegularFile(path, maxBytes, *body, why)) return {};
  return "cannot read " + path + ": " + why;
}

}  // namespace

std::string parseRemoteConfig(const std::string& body,
                              std::map<std::string, bool, std::less<>>* bools) {
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded()) return "malformed JSON";
  if (!doc.is_object()) return "the configuration is not a JSON object";
  for (const auto& [key, value] : doc.items()) {
    if (value.is_boolean()) (*bools)[key] = value.get<bool>();
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// The service

UrlRemoteConfig::UrlRemoteConfig(UrlRemoteConfigOptions options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  // A web address: libcurl is loaded now, on the main thread, so that the first fetch goes out
  // at once; the bundled file (the usual case on the desktop) never needs it.
  std::string scheme;
  if (schemeOf(options_.address, &scheme) == Scheme::Http) initHttp();
}

UrlRemoteConfig::~UrlRemoteConfig() = default;  // the exchanges cancel themselves

RemoteConfig::HandlerId UrlRemoteConfig::subscribe(Handler handler) {
  handlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void UrlRemoteConfig::unsubscribe(HandlerId id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void UrlRemoteConfig::fetch(const ConfigAttributes& user, const ConfigAttributes& app) {
  const int id = nextFetch_++;
  ++inFlight_;
  std::string scheme;
  const Scheme kind = schemeOf(options_.address, &scheme);
  if (kind == Scheme::Empty || kind == Scheme::Unsupported) {
    // Refused without a thread; still reported at the next pump, like every completion.
    Outcome outcome;
    outcome.fetch = id;
    outcome.response.address = options_.address;
    outcome.response.error = kind == Scheme::Empty
                                 ? "no configuration address"
                                 : "unsupported address scheme \"" + scheme + "\"";
    shared_->outcomes.push(std::move(outcome));
    return;
  }
  if (kind != Scheme::Http) {
    // A local file (regular files only, size-capped) is read here: no network to wait on, and
    // its answer then arrives at the next pump whatever the machine's load, so a run with the
    // bundled configuration behaves the same every time.
    shared_->outcomes.push(readLocal(id, options_.address, options_.maxBytes));
    return;
  }
  HttpRequest request;
  request.url = withQuery(options_.address, queryOf(user, app));
  request.timeoutSeconds = options_.timeoutSeconds;
  request.maxResponseBytes = options_.maxBytes;
  // The exchange's answer is checked and parsed where it arrives, then queued for pump(); the
  // callback holds a share of the queue and copies of what it reads.
  exchanges_.push_back(std::make_unique<HttpExchange>(
      std::move(request), [shared = shared_, id, address = options_.address](HttpResponse answer) {
        shared->outcomes.push(outcomeOf(id, address, std::move(answer)));
      }));
}

UrlRemoteConfig::Outcome UrlRemoteConfig::readLocal(int fetch, const std::string& address,
                                                    size_t maxBytes) {
  Outcome outcome;
  outcome.fetch = fetch;
  outcome.response.address = address;
  std::string body;
  std::string error = readFile(filePath(address), maxBytes, &body);
  if (error.empty()) error = parseRemoteConfig(body, &outcome.bools);
  outcome.response.succeeded = error.empty();
  outcome.response.error = std::move(error);
  return outcome;
}

UrlRemoteConfig::Outcome UrlRemoteConfig::outcomeOf(int fetch, const std::string& address,
                                                    HttpResponse answer) {
  Outcome outcome;
  outcome.fetch = fetch;
  outcome.response.address = address;
  std::string error;
  if (!answer.transferred) {
    error = answer.error;
  } else if (!answer.succeeded()) {
    error = "the server answered HTTP " + std::to_string(answer.status);
  } else {
    error = parseRemoteConfig(answer.body, &outcome.bools);
  }
  outcome.response.succeeded = error.empty();
  outcome.response.error = std::move(error);
  return outcome;
}

bool UrlRemoteConfig::getBool(std::string_view key, bool fallback) const {
  auto it = bools_.find(key);
  return it == bools_.end() ? fallback : it->second;
}

void UrlRemoteConfig::pump() {
  dropFinishedExchanges();
  shared_->outcomes.drain(delivering_);
  for (Outcome& outcome : delivering_) {
    --inFlight_;
    // An older fetch that ends after a newer one does not replace the newer configuration.
    if (outcome.response.succeeded && outcome.fetch > appliedFetch_) {
      bools_ = std::move(outcome.bools);
      appliedFetch_ = outcome.fetch;
    }
    if (!outcome.response.succeeded && options_.log) {
      options_.log("remote config: fetch failed: " + outcome.response.error);
    }
    deliver(outcome.response);
  }
}

void UrlRemoteConfig::dropFinishedExchanges() {
  std::erase_if(exchanges_, [](const auto& e) { return e->finished(); });
}

void UrlRemoteConfig::deliver(const FetchResponse& response) {
  // By id, so that a handler may subscribe or unsubscribe others (or itself) while this runs.
  std::vector<HandlerId> ids;
  ids.reserve(handlers_.size());
  for (const auto& h : handlers_) ids.push_back(h.first);
  for (HandlerId id : ids) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [id](const auto& h) { return h.first == id; });
    if (it == handlers_.end()) continue;
    const Handler handler = it->second;
    handler(response);
  }
}

}  // namespace sb
