#pragma once
// LoopbackServer: a tiny HTTP/1.1 server on 127.0.0.1 for the services' tests. It answers each
// request through a handler, one connection at a time, and can also close a connection without
// answering or hold it open without a word until the server stops. Records every request it read.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sbtest {

class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // path and query
    std::string body;
    std::vector<std::string> headers;  // "Name: value" as received
  };
  enum class Mode { Answer, Close, Hang };
  struct Reply {
    Mode mode = Mode::Answer;
    int status = 200;
    std::string body;
    double delaySeconds = 0;           // before answering
    std::vector<std::string> headers;  // extra "Name: value" lines of the answer
  };
  static Reply answer(int status, std::string body, double delaySeconds = 0) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delaySeconds = delaySeconds;
    return r;
  }
  static Reply redirect(std::string location) {
    Reply r;
    r.status = 302;
    r.headers.push_back("Location: " + std::move(location));
    return r;
  }
  static Reply closing() {
    Reply r;
    r.mode = Mode::Close;
    return r;
  }
  static Reply hanging() {
    Reply r;
    r.mode = Mode::Hang;
    return r;
  }
  using Handler = std::function<Reply(const Request&)>;

  // Listens on 127.0.0.1:port (0: a free port the system picks). Handler runs on the server's
  // thread.
  explicit LoopbackServer(Handler handler, uint16_t port = 0);
  ~LoopbackServer();  // stops listening, drops a hanging connection, joins

  uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<Request> requests() const;

 private:
  void serve();
  void handle(int fd);
  bool waitReadable(int fd, int ms) const;

  Handler handler_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace sbtest
