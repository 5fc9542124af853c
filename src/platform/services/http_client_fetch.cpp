// HTTP in the browser: HttpExchange through emscripten_fetch (the page's XMLHttpRequest), which
// never blocks: the answer comes from the browser's event loop, between frames, on the main (the
// only) thread. The browser follows redirects, checks certificates and applies its same-origin
// rules itself; a request that must not follow them (a post) is failed when its answer came from
// another address. No libcurl and no performHttp here.

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/services/http_client.h"

// Stops the request behind a fetch for good: its handlers go first, so nothing of it touches the
// fetch again (emscripten_fetch_close alone frees the fetch but lets the request run on and
// report into the freed memory). The handlers would have released the runtime's hold for the
// request (which keeps the program from ending); that is done here instead.
EM_JS(void, sb_abort_fetch_request, (unsigned id), {
  var request = Fetch.xhrs[id - 1];
  if (!request) return;
  request.onload = request.onerror = request.ontimeout = null;
  request.onprogress = request.onreadystatechange = null;
  request.abort();
  runtimeKeepalivePop();
});

// Whether the request behind a fetch was answered from another address than it asked (the
// browser followed a redirect).
EM_JS(int, sb_fetch_redirected, (unsigned id, const char* url), {
  var request = Fetch.xhrs[id - 1];
  return request && request.responseURL && request.responseURL != UTF8ToString(url) ? 1 : 0;
});

namespace sb {

namespace {

// Ends a fetch whatever its state: an unfinished request is stopped first.
void closeFetch(emscripten_fetch_t* fetch) {
  if (fetch->readyState != 4) sb_abort_fetch_request(fetch->id);
  emscripten_fetch_close(fetch);
}

bool isWebAddress(const std::string& url) {
  auto startsWith = [&url](const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

constexpr unsigned short kClosedByUs = 0xFFFF;  // emscripten_fetch_close's status for onerror

}  // namespace

struct HttpExchange::State {
  HttpRequest request;
  Done done;
  emscripten_fetch_t* fetch = nullptr;
  bool finished = false;
  double startedMs = 0;
  std::vector<std::string> headerText;   // names and values, alternating
  std::vector<const char*> headerArray;  // pointers into headerText, null-terminated

  void finish(HttpResponse response) {
    if (fetch) {
      emscripten_fetch_t* f = fetch;
      fetch = nullptr;
      closeFetch(f);
    }
    finished = true;
    Done call = std::move(done);
    if (call) call(std::move(response));
  }

  // A redirect the request does not follow: no answer of the address asked.
  bool redirected(emscripten_fetch_t* f) const {
    return !request.followRedirects && sb_fetch_redirected(f->id, request.url.c_str());
  }

  static void succeeded(emscripten_fetch_t* f) {
    auto* s = static_cast<State*>(f->userData);
    HttpResponse response;
    if (s->redirected(f)) {
      response.error = "redirected elsewhere, not followed";
    } else if (s->request.statusOnly) {
      response.transferred = true;
      response.status = f->status;
    } else if (f->numBytes > s->request.maxResponseBytes) {
      response.error =
          "answer larger than " + std::to_string(s->request.maxResponseBytes) + " bytes";
    } else {
      response.transferred = true;
      response.status = f->status;
      response.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
    s->finish(std::move(response));
  }

  static void failed(emscripten_fetch_t* f) {
    if (f->status == kClosedByUs) return;  // cancelled or cut short: already handled
    auto* s = static_cast<State*>(f->userData);
    HttpResponse response;
    if (f->status != 0) {
      // An answer with a status outside 2xx is still an answer.
      response.transferred = true;
      response.status = f->status;
      if (f->numBytes <= s->request.maxResponseBytes && f->data)
        response.body.assign(f->data, static_cast<size_t>(f->numBytes));
    } else if (emscripten_get_now() - s->startedMs >= s->request.timeoutSeconds * 1000 - 50) {
      response.error = "timed out after " + std::to_string(s->request.timeoutSeconds) + " s";
    } else {
      response.error = "the browser could not reach " + s->request.url;
    }
    s->finish(std::move(response));
  }

  // A declared or received length above the cap stops the download there.
  static void progressed(emscripten_fetch_t* f) {
    auto* s = static_cast<State*>(f->userData);
    if (s->request.statusOnly && f->status >= 200 && f->status < 300 && !s->redirected(f)) {
      HttpResponse response;  // the status is all that is wanted: stop the download here
      response.transferred = true;
      response.status = f->status;
      s->finish(std::move(response));
      return;
    }
    const uint64_t cap = s->request.maxResponseBytes;
    if (f->totalBytes <= cap && f->dataOffset + f->numBytes <= cap) return;
    HttpResponse response;
    response.error = "answer larger than " + std::to_string(cap) + " bytes";
    s->finish(std::move(response));
  }
};

bool initHttp() {
  return true;
}

HttpExchange::HttpExchange(HttpRequest request, Done done) : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.request = std::move(request);
  s.done = std::move(done);
  if (!isWebAddress(s.request.url)) {
    HttpResponse response;
    response.error = "only http and https addresses are fetched";
    s.finish(std::move(response));
    return;
  }
  for (const std::string& h : s.request.headers) {
    const size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    s.headerText.push_back(h.substr(0, colon));
    const size_t value = h.find_first_not_of(' ', colon + 1);
    s.headerText.push_back(value == std::string::npos ? "" : h.substr(value));
  }
  for (const std::string& t : s.headerText) s.headerArray.push_back(t.c_str());
  s.headerArray.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, s.request.post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(s.request.timeoutSeconds * 1000);
  attr.requestHeaders = s.headerArray.data();
  if (s.request.post) {
    attr.requestData = s.request.body.data();
    attr.requestDataSize = s.request.body.size();
  }
  attr.userData = &s;
  attr.onsuccess = &State::succeeded;
  attr.onerror = &State::failed;
  attr.onprogress = &State::progressed;
  s.startedMs = emscripten_get_now();
  s.fetch = emscripten_fetch(&attr, s.request.url.c_str());
}

HttpExchange::~HttpExchange() {
  state_->done = nullptr;  // nothing is delivered after this
  if (state_->fetch) {
    emscripten_fetch_t* f = state_->fetch;
    state_->fetch = nullptr;
    closeFetch(f);
  }
}

bool HttpExchange::finished() const {
  return state_->finished;
}

}  // namespace sb
