#pragma once
// HTTP(S) for the services; internal to them, the game never calls it.
//
// performHttp: one blocking exchange through libcurl, for the desktop's worker threads.
// HttpExchange: one exchange in the background, the same on every platform to its user: a worker
// thread running performHttp on the desktop (http_exchange_thread.cpp), the browser's fetch in
// the web build (http_client_fetch.cpp, which has no performHttp: the browser has no threads to
// block).
//
// Only http and https (also across redirects, at most 3, when the request follows them).
// Certificates and host names are checked. The whole exchange is bounded by the timeout, and the
// answer by a size cap, so a slow or hostile server costs at most the timeout and the cap. Watches
// `cancel` about every 50 ms and gives up soon after it turns true, so a service can stop its
// worker without waiting for the timeout.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sb {

// Seconds an exchange with an outside service may take as a whole, unless its caller sets its own.
inline constexpr double kHttpTimeoutSeconds = 10;

struct HttpRequest {
  std::string url;
  bool post = false;  // POST with `body`, else GET
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  double timeoutSeconds = kHttpTimeoutSeconds;
  size_t maxResponseBytes = 1 << 20;
  // Redirects are followed only when asked: a followed POST may arrive as a GET without its body,
  // and the headers (a key) would go to whatever host the answer names.
  bool followRedirects = true;
  // Only the status is wanted: the exchange ends when the answer's body begins, whatever its size,
  // and the body stays empty.
  bool statusOnly = false;
};

struct HttpResponse {
  bool transferred = false;  // an answer came back (of any status)
  long status = 0;           // the HTTP status when transferred
  std::string body;
  std::string error;  // why not transferred
  bool succeeded() const { return transferred && status >= 200 && status < 300; }
};

// Loads and prepares libcurl, once, on first use from any thread (a concurrent caller waits for
// it); false when it cannot be loaded. performHttp calls it itself.
bool initHttp();

// Runs the exchange on the calling thread (a worker's).
HttpResponse performHttp(const HttpRequest& request, const std::atomic<bool>& cancel);

// `text` escaped for a URL query: every byte but letters, digits and "-._~" as %XX.
std::string urlEscape(const std::string& text);

// One exchange started at construction; `done` receives the answer exactly once, unless the
// exchange is destroyed first. Where `done` runs: on the exchange's worker thread (desktop), or
// on the main thread between frames (browser); either way it must only hand the answer over
// (a queue), never touch the caller's state. The same rules as performHttp: http and https only,
// the timeout bounds the whole exchange, answers above the size cap fail. Destroying it cancels a
// running exchange (the desktop's worker is joined, within about 50 ms).
class HttpExchange {
 public:
  using Done = std::function<void(HttpResponse)>;
  HttpExchange(HttpRequest request, Done done);
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  // True once `done` has returned.
  bool finished() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace sb
