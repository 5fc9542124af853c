#pragma once
// AnalyticsUploader: posts the events kept in the events file to the endpoint, in batches, and
// remembers in the cursor file how far the endpoint has accepted them. Internal to FileAnalytics.
//
// The events file is append-only, one JSON object a line; the cursor file holds the byte offset
// of the first line not yet accepted. A batch counts as accepted on a 2xx answer only; then the
// cursor moves past it (written to a temporary file and renamed, so a crash leaves the old or the
// new offset, never a torn one). While the endpoint fails, the batch is retried after a delay that
// doubles from retryMin up to retryMax. Every event carries an id, so an endpoint can drop the one
// duplicate that a crash between its 2xx and the cursor write, or an answer slower than the
// timeout, may cause.
//
// Lines are bounded: a line longer than kMaxLineBytes or nested deeper than kMaxDepth is no event
// the game writes; it is skipped with one log line and the rest are sent. A pump reads at most
// kReadBudget bytes of the file, so a huge line costs a few frames a little each, never one frame
// a lot. The files are the game's own: opened without following a link or waiting on a pipe;
// a cursor that is not a regular file is set aside (and every kept event sent again).
//
// Main thread only: pump() (every frame) reads the next batch and starts its post as an
// HttpExchange (a worker thread on the desktop, the browser's fetch on the web), and takes its
// answer when it has come; nothing waits. The destructor abandons a post in flight (within about
// 50 ms; its events are sent again next time).

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/log.h"
#include "platform/services/http_client.h"
#include "platform/services/main_thread_queue.h"

namespace sb {

struct UploaderSettings {
  std::string endpoint;  // http(s) address the batches are posted to
  std::string gameKey;   // sent as the X-Game-Key header when not empty
  int batchSize = 50;    // events per post
  double timeoutSeconds = kHttpTimeoutSeconds;
  double retryMin = 1;     // seconds before the first retry
  double retryMax = 60;    // longest wait between retries
  std::string eventsPath;  // analytics.jsonl
  std::string cursorPath;  // analytics.sent
};

class AnalyticsUploader {
 public:
  static constexpr size_t kMaxLineBytes = 4096;   // an event line the game writes is far shorter
  static constexpr int kMaxDepth = 8;             // an event is two deep (its names' array)
  static constexpr size_t kReadBudget = 1 << 20;  // bytes of the events file read per pump

  // Lines for the log go to `logs`, which must outlive the uploader.
  AnalyticsUploader(UploaderSettings settings, MainThreadQueue<std::string>& logs);
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // Starts sending what the events file holds beyond the cursor.
  void start();
  // Tells the uploader that new events were appended.
  void wake();
  // Takes a post's answer when it has come and starts the next post when one is due.
  void pump();
  // The events file was set aside for a new one: nothing of the new one is sent yet.
  void eventsFileReplaced();

 private:
  struct Batch {
    std::string body;  // JSON array of the events
    int events = 0;
    uint64_t end = 0;   // offset just past the batch's last line
    bool more = false;  // the read budget ran out before a whole batch: go on next pump
  };
  // Where the scan of an over-long line stands between pumps.
  struct LongLine {
    uint64_t start = 0;    // where the line begins
    uint64_t scanned = 0;  // how far its newline was looked for
    bool open = false;
  };

  uint64_t readCursor();
  bool writeCursor(uint64_t offset);
  Batch readBatch(uint64_t from);
  void post(const Batch& batch);
  void takeAnswer(HttpResponse answer);
  // Adds a whole line read at `start` to the batch, or says why it is skipped.
  void takeLine(const std::string& line, uint64_t start, nlohmann::json& events, Batch& batch);
  void say(RepeatedFault& fault, const std::string& text);
  static double now();

  UploaderSettings settings_;
  MainThreadQueue<std::string>& logs_;
  bool started_ = false;
  bool work_ = false;  // events may be waiting beyond the cursor
  uint64_t cursor_ = 0;
  uint64_t posting_ = 0;  // the end of the batch in flight
  LongLine longLine_;
  RepeatedFault sendFault_, cursorFault_, readFault_;
  double retryDelay_ = 0;
  double retryAt_ = 0;  // now() before which no post starts
  // The answer of the post in flight, handed over by the exchange.
  std::shared_ptr<MainThreadQueue<HttpResponse>> answers_;
  std::unique_ptr<HttpExchange> exchange_;  // declared last: goes (and cancels) first
};

}  // namespace sb
