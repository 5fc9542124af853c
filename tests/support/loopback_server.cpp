/*
 * One thread takes a connection, reads and records its request, asks the handler for a reply and
 * carries it out before accepting the next. Its waits are cut into slices of 10 or 20 ms, so that
 * it soon sees stop_ set by the destructor. The recorded requests are shared with the test's
 * thread under mutex_.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace sbtest {

LoopbackServer::LoopbackServer(Handler handler, uint16_t port) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket failed");
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 16) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  }
  // For port 0 the system chose the port in bind; read it back for port() and url().
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since serve() needs the listening socket and a throw above must leave no thread
  // running.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  stop_ = true;
  // The thread polls listenFd_ until it ends, so join before closing it.
  thread_.join();
  ::close(listenFd_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::waitReadable(int fd, int ms) const {
  // poll ignores a negative fd, which makes waitReadable(-1, ms) a plain sleep.
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

void LoopbackServer::serve() {
  while (!stop_) {
    if (!waitReadable(listenFd_, 20)) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void LoopbackServer::handle(int fd) {
  // Read the head, then as much body as Content-Length says.
  std::string data;
  size_t headEnd = std::string::npos;
  size_t need = 0;
  char buf[4096];
  while (!stop_) {
    // The 4 is the blank line's "\r\n\r\n": a 50-byte head with a 10-byte body is complete at 64
    // bytes.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) break;
    if (!waitReadable(fd, 20)) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
    // Searches all the data so far, as the blank line may arrive split over two reads.
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const size_t at = data.find("Content-Length: ");
      if (at != std::string::npos && at < headEnd) need = std::stoul(data.substr(at + 16));
    }
  }
  if (stop_) return;
  Request request;
  const std::string head = data.substr(0, headEnd);
  const size_t sp1 = head.find(' ');
  const size_t sp2 = head.find(' ', sp1 + 1);
  request.method = head.substr(0, sp1);
  // "GET /a?b=1 HTTP/1.1" has spaces at 3 and 10, so 6 characters from 4: "/a?b=1".
  request.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  // Starts at the first line's end, which skips the request line; the last header has no "\r\n"
  // after it and takes the rest.
  for (size_t at = head.find("\r\n"); at != std::string::npos;) {
    const size_t next = head.find("\r\n", at + 2);
    request.headers.push_back(
        head.substr(at + 2, next == std::string::npos ? next : next - at - 2));
    at = next;
  }
  request.body = data.substr(headEnd + 4, need);
  {
    // Recorded before the handler runs and unlocked again by then, so the handler itself may call
    // requests().
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  const Reply reply = handler_(request);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
  while (!stop_ && std::chrono::steady_clock::now() < until) waitReadable(-1, 10);
  if (reply.mode == Mode::Close) return;
  if (reply.mode == Mode::Hang) {
    while (!stop_) waitReadable(-1, 20);
    return;
  }
  std::string extra;
  for (const std::string& h : reply.headers) extra += h + "\r\n";
  const std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" + extra +
      "Content-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
      "\r\nConnection: close\r\n\r\n" + reply.body;
  size_t sent = 0;
  while (sent < out.size()) {
    // send may take only part of the data; MSG_NOSIGNAL turns a client that has gone into an error
    // instead of a SIGPIPE.
    const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace sbtest
