/*
 * Posts the events file to an HTTP endpoint in batches, one request at a time, and keeps in a
 * cursor file the byte offset up to which events are dealt with. start() loads that offset; after
 * it, wake() flags new work and pump() first takes a finished request's answer, then reads and
 * posts the next batch. The cursor passes posted events only once they are accepted, so a failed
 * batch is read and sent again.
 */
#include "platform/services/analytics_uploader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/services/http_client.h"

namespace sb {

AnalyticsUploader::AnalyticsUploader(UploaderSettings settings, MainThreadQueue<std::string>& logs)
    : settings_(std::move(settings)),
      logs_(logs),
      retryDelay_(settings_.retryMin),
      answers_(std::make_shared<MainThreadQueue<HttpResponse>>()) {
  // With zero or less, readBatch() would never read a line and nothing would be sent.
  settings_.batchSize = std::max(1, settings_.batchSize);
}

AnalyticsUploader::~AnalyticsUploader() = default;

void AnalyticsUploader::start() {
  if (started_) return;
  started_ = true;
  cursor_ = readCursor();
  work_ = true;
  pump();
}

void AnalyticsUploader::wake() {
  work_ = true;
  pump();
}

double AnalyticsUploader::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------------
// Posting

void AnalyticsUploader::pump() {
  if (!started_) return;
  if (exchange_) {
    std::vector<HttpResponse> answers;
    answers_->drain(answers);
    if (answers.empty()) return;  // still on its way
    exchange_.reset();
    takeAnswer(std::move(answers.front()));
  }
  // During a retry delay work_ stays set, so a later pump() picks the batch up.
  if (!work_ || now() < retryAt_) return;
  for (;;) {
    work_ = false;
    const Batch batch = readBatch(cursor_);
    if (batch.end == cursor_) return;  // nothing new (or a line still being written)
    if (batch.events > 0) {
      post(batch);
      return;
    }
    // Only damaged lines: past them without a post.
    if (!writeCursor(batch.end)) logs_.push("analytics: could not write " + settings_.cursorPath);
    // Advances even when the write failed; otherwise the loop would read the same damaged lines
    // forever.
    cursor_ = batch.end;
    work_ = true;
  }
}

void AnalyticsUploader::post(const Batch& batch) {
  HttpRequest request;
  request.url = settings_.endpoint;
  request.post = true;
  request.body = batch.body;
  request.headers.push_back("Content-Type: application/json");
  if (!settings_.gameKey.empty()) request.headers.push_back("X-Game-Key: " + settings_.gameKey);
  request.timeoutSeconds = settings_.timeoutSeconds;
  request.maxResponseBytes = 64 * 1024;  // the answer is not used
  posting_ = batch.end;
  // The callback holds its own share of the queue rather than this object, so the queue lives as
  // long as the callback does.
  exchange_ = std::make_unique<HttpExchange>(
      std::move(request), [answers = answers_](HttpResponse r) { answers->push(std::move(r)); });
}

void AnalyticsUploader::takeAnswer(HttpResponse answer) {
  work_ = true;  // more may wait beyond this batch, or this batch again
  if (!answer.succeeded()) {
    const std::string error =
        answer.transferred ? "HTTP " + std::to_string(answer.status) : answer.error;
    if (!failing_) logs_.push("analytics: could not send events (" + error + "); will retry");
    failing_ = true;
    // Waits the current delay, then doubles it for next time: a minimum of 5 and a maximum of 30
    // give 5, 10, 20, 30, 30.
    retryAt_ = now() + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, settings_.retryMax);
    return;
  }
  if (failing_) logs_.push("analytics: the endpoint accepts events again");
  failing_ = false;
  retryDelay_ = settings_.retryMin;
  if (!writeCursor(posting_)) {
    // Resending from the old cursor next run is better than losing events.
    logs_.push("analytics: could not write " + settings_.cursorPath);
  }
  // Moves on in memory regardless, so this run does not post the batch twice.
  cursor_ = posting_;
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
  // An offset equal to the size is valid: everything has been sent.
  if (!ec && offset > size) {
    logs_.push("analytics: the events file is shorter than what was sent; starting it afresh");
    return 0;
  }
  return offset;
}

bool AnalyticsUploader::writeCursor(uint64_t offset) {
  const std::string temp = settings_.cursorPath + ".tmp";
  {
    // Written beside the real file and closed before the rename, so a failed write leaves the old
    // cursor intact.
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
  // Binary mode keeps line lengths equal to bytes on disk, which the offsets rely on.
  std::ifstream in(settings_.eventsPath, std::ios::binary);
  if (!in) return batch;
  in.seekg(static_cast<std::streamoff>(from));
  nlohmann::json events = nlohmann::json::array();
  std::string line;
  while (batch.events < settings_.batchSize && std::getline(in, line)) {
    if (in.eof()) break;  // no newline yet: the line is still being written
    const uint64_t lineStart = batch.end;
    // The extra byte is the newline: a 99-character line at 200 moves the end to 300. Blank and
    // damaged lines count too, so they are not read again.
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

}  // namespace sb
