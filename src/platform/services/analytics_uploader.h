#pragma once
// AnalyticsUploader: the worker thread that posts the events kept in the events file to the
// endpoint, in batches, and remembers in the cursor file how far the endpoint has accepted them.
// Internal to FileAnalytics.
//
// The events file is append-only, one JSON object a line; the cursor file holds the byte offset
// of the first line not yet accepted. A batch counts as accepted on a 2xx answer only; then the
// cursor moves past it (written to a temporary file and renamed, so a crash leaves the old or the
// new offset, never a torn one). While the endpoint fails, the batch is retried after a delay that
// doubles from retryMin up to retryMax. Every event carries an id, so an endpoint can drop the one
// duplicate that a crash between its 2xx and the cursor write, or an answer slower than the
// timeout, may cause.
//
// Threads: the worker touches the two files, its settings and the log queue; start(), wake() and
// the destructor are the main thread's. The destructor stops the worker (an exchange in flight
// is abandoned within about 50 ms; its events are sent again next time) and joins it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/main_thread_queue.h"

namespace sb {

struct UploaderSettings {
  std::string endpoint;  // http(s) address the batches are posted to
  std::string gameKey;   // sent as the X-Game-Key header when not empty
  int batchSize = 50;    // events per post
  double timeoutSeconds = 10;
  double retryMin = 1;     // seconds before the first retry
  double retryMax = 60;    // longest wait between retries
  std::string eventsPath;  // analytics.jsonl
  std::string cursorPath;  // analytics.sent
};

class AnalyticsUploader {
 public:
  // Lines for the log go to `logs`, which must outlive the uploader.
  AnalyticsUploader(UploaderSettings settings, MainThreadQueue<std::string>& logs);
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // Starts the worker; it sends what the events file holds beyond the cursor.
  void start();
  // Tells the worker that new events were appended.
  void wake();

 private:
  struct Batch {
    std::string body;  // JSON array of the events
    int events = 0;
    uint64_t end = 0;  // offset just past the batch's last line
  };

  void run();
  uint64_t readCursor();
  bool writeCursor(uint64_t offset);
  Batch readBatch(uint64_t from);
  bool post(const Batch& batch, std::string* error);
  // Waits until new events come or the uploader stops; false once stopping.
  bool waitForWork();
  // Waits `seconds` (new events do not cut it short); false once stopping.
  bool sleepFor(double seconds);

  UploaderSettings settings_;
  MainThreadQueue<std::string>& logs_;
  std::mutex mutex_;
  std::condition_variable wakeUp_;
  bool stop_ = false;  // under mutex_
  bool work_ = false;  // under mutex_: events appended since the worker last looked
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace sb
