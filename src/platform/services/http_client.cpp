/*
 * Carries out a blocking HTTP request through libcurl, whose functions are looked up at run time
 * and called through the g_curl table. initHttp() fills that table once and has to return true
 * before anything else here touches curl. performHttp() creates the handles, has configure() set
 * the options, then drives the transfer in short waits while writeBody() gathers the answer in a
 * Sink on its stack. Failures come back as text in the response; an HTTP status such as 404 is an
 * answer, not a failure.
 */
#include "platform/services/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/core/shared_library.h"

namespace sb {

namespace {

// libcurl is opened on first use, not linked: with its TLS, Kerberos, LDAP and SSH libraries it
// is a quarter of the ~100 shared libraries the game would otherwise map and relocate before
// main (a quarter of the headless start-up), and most runs never make an HTTP request (the
// remote configuration is a bundled file unless --remote-config names a web address).
struct CurlApi {
  // decltype takes each signature from curl's header without a use of the function that the linker
  // would have to resolve.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  bool loaded = false;
};

// Written only inside loadCurl(), under the call_once in initHttp(), and read afterwards, so
// threads can share it without a lock.
CurlApi g_curl;

void loadCurl() {
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  CurlApi& c = g_curl;
  // The chain stops at the first missing symbol and leaves `loaded` false, so a partly filled
  // table is not used for a request.
  c.loaded = bindSymbol(lib, "curl_global_init", c.global_init) &&
             bindSymbol(lib, "curl_easy_init", c.easy_init) &&
             bindSymbol(lib, "curl_easy_cleanup", c.easy_cleanup) &&
             bindSymbol(lib, "curl_easy_setopt", c.easy_setopt) &&
             bindSymbol(lib, "curl_easy_getinfo", c.easy_getinfo) &&
             bindSymbol(lib, "curl_easy_strerror", c.easy_strerror) &&
             bindSymbol(lib, "curl_multi_init", c.multi_init) &&
             bindSymbol(lib, "curl_multi_cleanup", c.multi_cleanup) &&
             bindSymbol(lib, "curl_multi_add_handle", c.multi_add_handle) &&
             bindSymbol(lib, "curl_multi_remove_handle", c.multi_remove_handle) &&
             bindSymbol(lib, "curl_multi_perform", c.multi_perform) &&
             bindSymbol(lib, "curl_multi_poll", c.multi_poll) &&
             bindSymbol(lib, "curl_multi_info_read", c.multi_info_read) &&
             bindSymbol(lib, "curl_slist_append", c.slist_append) &&
             bindSymbol(lib, "curl_slist_free_all", c.slist_free_all);
  if (c.loaded) c.global_init(CURL_GLOBAL_DEFAULT);
  // The library stays loaded for the rest of the run.
}

// Shared between writeBody() and performHttp(), which reads the two flags afterwards to tell a
// deliberate stop from a real write error.
struct Sink {
  std::string body;
  size_t cap = 0;
  bool overflow = false;
  bool statusOnly = false;
  bool cut = false;  // stopped at the body's first bytes (statusOnly)
};

// curl calls this for each piece of the body and aborts when the return value differs from the
// bytes offered. With a cap of 100 and 90 bytes held, a piece of 10 fits, while one of 11 sets
// `overflow` and none of it is kept.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->statusOnly) {
    sink->cut = true;
    return 0;  // the status is in: stop here (CURLE_WRITE_ERROR, taken as the answer)
  }
  if (sink->body.size() + n > sink->cap) {
    sink->overflow = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  sink->body.append(data, n);
  return n;
}

// The deleters go through the table as well, so the smart pointers using them may exist only after
// initHttp() has succeeded.
struct EasyDeleter {
  void operator()(CURL* c) const { g_curl.easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { g_curl.multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { g_curl.slist_free_all(l); }
};

// curl keeps pointers to the sink, the header list, the error buffer and the request body, not
// copies, so all four must outlive the transfer.
void configure(CURL* easy, const HttpRequest& request, Sink& sink, curl_slist* headers,
               char* errorBuffer) {
  const long timeoutMs = static_cast<long>(request.timeoutSeconds * 1000);
  g_curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  g_curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  g_curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  g_curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  g_curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  g_curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from worker threads
  // The total includes the time spent connecting, so the equal connect limit below grants nothing
  // extra.
  g_curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  g_curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  g_curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  g_curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Stops early when the server announces a length over the cap; a body of unannounced length is
  // left to writeBody(). A status-only request skips this, since the size of a body it never reads
  // is no reason to fail.
  if (!request.statusOnly)
    g_curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(request.maxResponseBytes));
  g_curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  g_curl.easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  g_curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  g_curl.easy_setopt(easy, CURLOPT_USERAGENT, "Switchback");
  if (headers) g_curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request.post) {
    g_curl.easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes, which would otherwise end it early.
    g_curl.easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    g_curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
  }
}

}  // namespace

// Threads that arrive during the first load wait for it to finish. A failed load is not tried
// again: later calls return the same false.
bool initHttp() {
  static std::once_flag once;
  std::call_once(once, loadCurl);
  return g_curl.loaded;
}

HttpResponse performHttp(const HttpRequest& request, const std::atomic<bool>& cancel) {
  HttpResponse response;
  if (!initHttp()) {
    response.error = "libcurl (libcurl.so.4) cannot be loaded";
    return response;
  }
  // Locals are destroyed in reverse order, so the multi handle goes before the easy one. curl
  // wants the easy handle detached before that, hence the multi_remove_handle call on both ways
  // out of the transfer.
  std::unique_ptr<CURL, EasyDeleter> easy(g_curl.easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(g_curl.multi_init());
  if (!easy || !multi) {
    response.error = "could not start a transfer";
    return response;
  }
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& h : request.headers) {
    curl_slist* list = g_curl.slist_append(headers.get(), h.c_str());
    // Appending returns the head of the list, which changes only for the first header; with three
    // headers, one reset happens. A null result leaves the existing list owned as before.
    if (list && list != headers.get()) {
      (void)headers.release();  // was empty; `list` is the new head
      headers.reset(list);
    }
  }
  Sink sink;
  sink.cap = request.maxResponseBytes;
  sink.statusOnly = request.statusOnly;
  // Zeroed so that an empty text later means curl wrote no message, and the general one for the
  // code is used instead.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  configure(easy.get(), request, sink, headers.get(), errorBuffer);

  // The multi interface, so that the loop can look at `cancel` between waits.
  g_curl.multi_add_handle(multi.get(), easy.get());
  int running = 1;
  while (running) {
    if (cancel.load()) {
      g_curl.multi_remove_handle(multi.get(), easy.get());
      response.error = "cancelled";
      return response;
    }
    if (g_curl.multi_perform(multi.get(), &running) != CURLM_OK) break;
    // Sleeps for at most 50 ms or until there is network activity, so a cancel is noticed soon
    // without the loop spinning.
    if (running) g_curl.multi_poll(multi.get(), nullptr, 0, 50, nullptr);
  }
  // Remains an error if the loop broke off before curl reported a result, so a missing result
  // cannot pass for success.
  CURLcode code = CURLE_FAILED_INIT;
  int left = 0;
  while (CURLMsg* msg = g_curl.multi_info_read(multi.get(), &left)) {
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  }
  g_curl.multi_remove_handle(multi.get(), easy.get());

  // Only the status-only stop is turned into success. An answer without a body never reaches
  // writeBody() and ends as CURLE_OK by itself.
  if (sink.cut && code == CURLE_WRITE_ERROR) code = CURLE_OK;
  // Tested before the general branch because an overflow arrives as a plain write error, whose
  // text would not mention the size limit.
  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = "answer larger than " + std::to_string(request.maxResponseBytes) + " bytes";
  } else if (code != CURLE_OK) {
    response.error = errorBuffer[0] ? errorBuffer : g_curl.easy_strerror(code);
  } else {
    response.transferred = true;
    g_curl.easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
  }
  return response;
}

}  // namespace sb
