#include "platform/services/analytics_uploader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/regular_file.h"
#include "platform/services/analytics_files.h"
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

void AnalyticsUploader::eventsFileReplaced() {
  // A post in flight carries the old file's events; its answer would move the new file's cursor.
  exchange_.reset();
  std::vector<HttpResponse> stale;
  answers_->drain(stale);
  cursor_ = 0;
  longLine_ = {};
  if (!writeCursor(0)) say(cursorFault_, "analytics: could not write " + settings_.cursorPath);
  work_ = true;
}

void AnalyticsUploader::say(RepeatedFault& fault, const std::string& text) {
  if (fault.report(text, now())) logs_.push(text);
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
  if (!work_ || now() < retryAt_) return;
  const Batch batch = readBatch(cursor_);
  if (batch.events > 0) {
    work_ = false;
    post(batch);
    return;
  }
  if (batch.end != cursor_) {
    // Only skipped lines: past them without a post.
    if (!writeCursor(batch.end))
      say(cursorFault_, "analytics: could not write " + settings_.cursorPath);
    cursor_ = batch.end;
  }
  // Nothing new (or a line still being written), or the read budget is spent: next pump.
  work_ = batch.more;
}

void AnalyticsUploader::post(const Batch& batch) {
  HttpRequest request;
  request.url = settings_.endpoint;
  request.post = true;
  request.body = batch.body;
  request.headers.push_back("Content-Type: application/json");
  if (!settings_.gameKey.empty()) request.headers.push_back("X-Game-Key: " + settings_.gameKey);
  request.timeoutSeconds = settings_.timeoutSeconds;
  // The status says whether the batch arrived; the answer's body is never read.
  request.statusOnly = true;
  request.followRedirects = false;  // a redirect would lose the body or carry the key elsewhere
  posting_ = batch.end;
  exchange_ = std::make_unique<HttpExchange>(
      std::move(request), [answers = answers_](HttpResponse r) { answers->push(std::move(r)); });
}

void AnalyticsUploader::takeAnswer(HttpResponse answer) {
  work_ = true;  // more may wait beyond this batch, or this batch again
  if (!answer.succeeded()) {
    std::string error = answer.transferred ? "HTTP " + std::to_string(answer.status) : answer.error;
    if (answer.transferred && answer.status >= 300 && answer.status < 400)
      error += ", a redirect, not followed";
    say(sendFault_, "analytics: could not send events (" + error + "); will retry");
    retryAt_ = now() + retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, settings_.retryMax);
    return;
  }
  if (sendFault_.clear()) logs_.push("analytics: the endpoint accepts events again");
  retryDelay_ = settings_.retryMin;
  if (writeCursor(posting_)) {
    if (cursorFault_.clear())
      logs_.push("analytics: " + settings_.cursorPath + " is written again");
  } else {
    // Resending from the old cursor next run is better than losing events.
    say(cursorFault_, "analytics: could not write " + settings_.cursorPath);
  }
  cursor_ = posting_;
}

// ---------------------------------------------------------------------------------------------
// The files

uint64_t AnalyticsUploader::readCursor() {
  std::string text, why;
  bool notAFile = false;
  const int fd = openOwnFile(settings_.cursorPath, O_RDONLY, why, &notAFile);
  if (fd < 0) {
    if (notAFile) {
      const std::string aside = setAside(settings_.cursorPath);
      logs_.push("analytics: " + settings_.cursorPath + " is " + why + "; " +
                 (aside.empty() ? "left as it is" : "kept aside as " + aside) +
                 ", sending every kept event");
    } else if (errno != ENOENT) {
      logs_.push("analytics: cannot read " + settings_.cursorPath + " (" + why +
                 "); sending every kept event");
    }
    return 0;  // nothing sent yet, or not known what was
  }
  char buffer[32];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  uint64_t offset = 0;
  bool number = n > 0;
  for (ssize_t i = 0; i < n && number; ++i) {
    const char c = buffer[i];
    if (c == '\n' && i > 0) break;
    number = c >= '0' && c <= '9' && offset <= (UINT64_MAX - 9) / 10;
    offset = offset * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!number) {
    logs_.push("analytics: " + settings_.cursorPath + " is unreadable; sending every kept event");
    return 0;
  }
  const int64_t size = fileSize(settings_.eventsPath);
  if (size >= 0 && offset > static_cast<uint64_t>(size)) {
    logs_.push("analytics: the events file is shorter than what was sent; starting it afresh");
    return 0;
  }
  return offset;
}

bool AnalyticsUploader::writeCursor(uint64_t offset) {
  // Written whole to a file of our own, then renamed over the cursor: a crash leaves the old or
  // the new offset. The temporary name is unlinked first, so nothing that stands there (a link
  // to some other file) is written through.
  const std::string temp = settings_.cursorPath + ".tmp";
  ::unlink(temp.c_str());
  std::string why;
  bool notAFile = false;
  int fd = openOwnFile(temp, O_WRONLY | O_CREAT | O_EXCL, why, &notAFile);
  if (fd < 0 && notAFile && !setAside(temp).empty())  // a folder, which unlink leaves
    fd = openOwnFile(temp, O_WRONLY | O_CREAT | O_EXCL, why);
  if (fd < 0) return false;
  const std::string text = std::to_string(offset) + '\n';
  const bool written = writeWhole(fd, text);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), settings_.cursorPath.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Depth of the deepest array or object in `line`, counted outside strings; stops counting past
// `limit` (the line is refused then anyway).
int nestingDepth(const std::string& line, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : line) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

void AnalyticsUploader::takeLine(const std::string& line, uint64_t start, nlohmann::json& events,
                                 Batch& batch) {
  if (line.empty()) return;
  const std::string where = " at byte " + std::to_string(start) + " of " + settings_.eventsPath;
  if (nestingDepth(line, kMaxDepth) > kMaxDepth) {
    logs_.push("analytics: skipped an event nested over " + std::to_string(kMaxDepth) + " deep" +
               where);
    return;
  }
  nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
  if (event.is_discarded() || !event.is_object()) {
    logs_.push("analytics: skipped a damaged event" + where);
    return;
  }
  events.push_back(std::move(event));
  ++batch.events;
}

// Reads whole lines from `from` on, up to a batch's worth of events or the read budget. A line
// still without its newline at the end of the file is left for later (it is being written).
AnalyticsUploader::Batch AnalyticsUploader::readBatch(uint64_t from) {
  Batch batch;
  batch.end = from;
  std::string why;
  const int fd = openOwnFile(settings_.eventsPath, O_RDONLY, why);
  if (fd < 0) {
    if (errno != ENOENT)
      say(readFault_, "analytics: cannot read " + settings_.eventsPath + " (" + why + ")");
    return batch;
  }
  if (readFault_.clear()) logs_.push("analytics: " + settings_.eventsPath + " is read again");
  nlohmann::json events = nlohmann::json::array();
  std::string line;
  if (longLine_.open && longLine_.start != from) longLine_ = {};
  uint64_t at = longLine_.open ? longLine_.scanned : from;
  uint64_t lineStart = from;
  bool skipping = longLine_.open;
  char buffer[64 * 1024];
  size_t budget = kReadBudget;
  while (batch.events < settings_.batchSize && budget > 0) {
    const ssize_t n = ::pread(fd, buffer, std::min(sizeof buffer, budget), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    budget -= static_cast<size_t>(n);
    size_t i = 0;
    while (i < static_cast<size_t>(n) && batch.events < settings_.batchSize) {
      const char* newline =
          static_cast<const char*>(std::memchr(buffer + i, '\n', static_cast<size_t>(n) - i));
      const size_t stop = newline ? static_cast<size_t>(newline - buffer) : static_cast<size_t>(n);
      if (!skipping) line.append(buffer + i, stop - i);
      if (!skipping && line.size() > kMaxLineBytes) {
        skipping = true;  // its end is all that matters now
        line.clear();
      }
      if (!newline) {
        i = stop;
        break;
      }
      batch.end = at + stop + 1;
      if (skipping) {
        logs_.push("analytics: skipped an event line of over " + std::to_string(kMaxLineBytes) +
                   " bytes at byte " + std::to_string(lineStart) + " of " + settings_.eventsPath);
        skipping = false;
      } else {
        takeLine(line, lineStart, events, batch);
      }
      line.clear();
      lineStart = batch.end;
      i = stop + 1;
    }
    at += i;
  }
  ::close(fd);
  batch.more = budget == 0 && batch.events < settings_.batchSize;
  // An over-long line not ended within the budget: its scan goes on from here next pump.
  longLine_ = skipping ? LongLine{lineStart, at, true} : LongLine{};
  if (batch.events > 0) batch.body = events.dump();
  return batch;
}

}  // namespace sb
