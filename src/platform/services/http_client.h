#pragma once
// performHttp: one blocking HTTP(S) exchange through libcurl, for the services' worker threads.
// Internal to the services; the game never calls it.
//
// Only http and https (also across redirects, at most 3). Certificates and host names are
// checked. The whole exchange is bounded by the timeout, and the answer by a size cap, so a slow
// or hostile server costs at most the timeout and the cap. Watches `cancel` about every 50 ms and
// gives up soon after it turns true, so a service can stop its worker without waiting for the
// timeout.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace sb {

struct HttpRequest {
  std::string url;
  bool post = false;  // POST with `body`, else GET
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  double timeoutSeconds = 10;
  size_t maxResponseBytes = 1 << 20;
};

struct HttpResponse {
  bool transferred = false;  // an answer came back (of any status)
  long status = 0;           // the HTTP status when transferred
  std::string body;
  std::string error;  // why not transferred
  bool succeeded() const { return transferred && status >= 200 && status < 300; }
};

// Loads and prepares libcurl, once, on first use from any thread (a concurrent caller waits for
// it); false when it cannot be loaded. performHttp and urlEscape call it themselves.
bool initHttp();

// Runs the exchange on the calling thread (a worker's).
HttpResponse performHttp(const HttpRequest& request, const std::atomic<bool>& cancel);

// `text` escaped for a URL query.
std::string urlEscape(const std::string& text);

}  // namespace sb
