#include "platform/services/analytics_uploader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/services/http_client.h"

namespace sb {

AnalyticsUploader::AnalyticsUploader(UploaderSettings settings, MainThreadQueue<std::string>& logs)
    : settings_(std::move(settings)), logs_(logs) {
  settings_.batchSize = std::max(1, settings_.batchSize);
  initHttp();  // before the worker can use curl
}

AnalyticsUploader::~AnalyticsUploader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cancel_ = true;
  wakeUp_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AnalyticsUploader::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void AnalyticsUploader::wake() {
  {
    std::lock_guard lock(mutex_);
    work_ = true;
  }
  wakeUp_.notify_one();
}

// ---------------------------------------------------------------------------------------------
// The worker

void AnalyticsUploader::run() {
  uint64_t cursor = readCursor();
  double retryDelay = settings_.retryMin;
  bool failing = false;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      work_ = false;  // before reading, so an append from now on wakes the next wait
    }
    const Batch batch = readBatch(cursor);
    if (batch.end == cursor) {
      if (!waitForWork()) return;
      continue;
    }
    if (batch.events > 0) {
      std::string error;
      if (!post(batch, &error)) {
        if (!failing) logs_.push("analytics: could not send events (" + error + "); will retry");
        failing = true;
        if (!sleepFor(retryDelay)) return;
        retryDelay = std::min(retryDelay * 2, settings_.retryMax);
        continue;
      }
      if (failing) logs_.push("analytics: the endpoint accepts events again");
      failing = false;
      retryDelay = settings_.retryMin;
    }
    if (!writeCursor(batch.end)) {
      // Resending from the old cursor next run is better than losing events.
      logs_.push("analytics: could not write " + settings_.cursorPath);
    }
    cursor = batch.end;
  }
}

bool AnalyticsUploader::waitForWork() {
  std::unique_lock lock(mutex_);
  wakeUp_.wait(lock, [this] { return stop_ || work_; });
  return !stop_;
}

bool AnalyticsUploader::sleepFor(double seconds) {
  std::unique_lock lock(mutex_);
  wakeUp_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stop_; });
  return !stop_;
}

// ---------------------------------------------------------------------------------------------
// The files

uint64_t AnalyticsUploader::readCursor() {
  std::ifstream in(settings_.cursorPath);
  if (!in) return 0;  // nothing sent yet
  uint64_t offset = 0;
  if (!(in >> offset)) {
    logs_.push("analytics: " + settings_.cursorPath + " is unreadable; sending every kept event");
    return 0;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(settings_.eventsPath, ec);
  if (!ec && offset > size) {
    logs_.push("analytics: the events file is shorter than what was sent; starting it afresh");
    return 0;
  }
  return offset;
}

bool AnalyticsUploader::writeCursor(uint64_t offset) {
  const std::string temp = settings_.cursorPath + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << offset << '\n';
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, settings_.cursorPath, ec);
  return !ec;
}

AnalyticsUploader::Batch AnalyticsUploader::readBatch(uint64_t from) {
  Batch batch;
  batch.end = from;
  std::ifstream in(settings_.eventsPath, std::ios::binary);
  if (!in) return batch;
  in.seekg(static_cast<std::streamoff>(from));
  nlohmann::json events = nlohmann::json::array();
  std::string line;
  while (batch.events < settings_.batchSize && std::getline(in, line)) {
    if (in.eof()) break;  // no newline yet: the line is still being written
    const uint64_t lineStart = batch.end;
    batch.end += line.size() + 1;
    if (line.empty()) continue;
    nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
      logs_.push("analytics: skipped a damaged event at byte " + std::to_string(lineStart) +
                 " of " + settings_.eventsPath);
      continue;
    }
    events.push_back(std::move(event));
    ++batch.events;
  }
  if (batch.events > 0) batch.body = events.dump();
  return batch;
}

bool AnalyticsUploader::post(const Batch& batch, std::string* error) {
  HttpRequest request;
  request.url = settings_.endpoint;
  request.post = true;
  request.body = batch.body;
  request.headers.push_back("Content-Type: application/json");
  if (!settings_.gameKey.empty()) request.headers.push_back("X-Game-Key: " + settings_.gameKey);
  request.timeoutSeconds = settings_.timeoutSeconds;
  request.maxResponseBytes = 64 * 1024;  // the answer is not used
  const HttpResponse response = performHttp(request, cancel_);
  if (response.succeeded()) return true;
  *error = response.transferred ? "HTTP " + std::to_string(response.status) : response.error;
  return false;
}

}  // namespace sb
