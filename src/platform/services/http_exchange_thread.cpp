// HttpExchange on the desktop: performHttp on a worker thread of the exchange's own.

#include <thread>

#include "platform/services/http_client.h"

namespace sb {

struct HttpExchange::State {
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  std::thread worker;
};

HttpExchange::HttpExchange(HttpRequest request, Done done) : state_(std::make_shared<State>()) {
  initHttp();  // loaded here, once, rather than raced for by several workers
  State* state = state_.get();
  state->worker = std::thread([state, request = std::move(request), done = std::move(done)] {
    HttpResponse response = performHttp(request, state->cancel);
    if (!state->cancel.load()) done(std::move(response));
    state->finished.store(true);
  });
}

HttpExchange::~HttpExchange() {
  state_->cancel = true;
  state_->worker.join();
}

bool HttpExchange::finished() const {
  return state_->finished.load();
}

}  // namespace sb
