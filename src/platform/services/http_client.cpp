#include "platform/services/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace sb {

namespace {

struct Sink {
  std::string body;
  size_t cap = 0;
  bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > sink->cap) {
    sink->overflow = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  sink->body.append(data, n);
  return n;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void configure(CURL* easy, const HttpRequest& request, Sink& sink, curl_slist* headers,
               char* errorBuffer) {
  const long timeoutMs = static_cast<long>(request.timeoutSeconds * 1000);
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from worker threads
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(request.maxResponseBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Switchback");
  if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request.post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
}

}  // namespace

void initHttp() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse performHttp(const HttpRequest& request, const std::atomic<bool>& cancel) {
  initHttp();
  HttpResponse response;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) {
    response.error = "could not start a transfer";
    return response;
  }
  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const std::string& h : request.headers) {
    curl_slist* list = curl_slist_append(headers.get(), h.c_str());
    if (list && list != headers.get()) {
      (void)headers.release();  // was empty; `list` is the new head
      headers.reset(list);
    }
  }
  Sink sink;
  sink.cap = request.maxResponseBytes;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  configure(easy.get(), request, sink, headers.get(), errorBuffer);

  // The multi interface, so that the loop can look at `cancel` between waits.
  curl_multi_add_handle(multi.get(), easy.get());
  int running = 1;
  while (running) {
    if (cancel.load()) {
      curl_multi_remove_handle(multi.get(), easy.get());
      response.error = "cancelled";
      return response;
    }
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (running) curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
  }
  CURLcode code = CURLE_FAILED_INIT;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  }
  curl_multi_remove_handle(multi.get(), easy.get());

  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = "answer larger than " + std::to_string(request.maxResponseBytes) + " bytes";
  } else if (code != CURLE_OK) {
    response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  } else {
    response.transferred = true;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
  }
  return response;
}

std::string urlEscape(const std::string& text) {
  initHttp();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  char* escaped = curl_easy_escape(easy.get(), text.data(), static_cast<int>(text.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

}  // namespace sb
