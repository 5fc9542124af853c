#pragma once
// FileAnalytics: the analytics service kept on disk, posted to an endpoint when one is set.
//
// Every progression event is appended at once, as one JSON object a line, to analytics.jsonl in
// the save directory: {"id": "...", "time": seconds since 1970, "status": "Complete", "names":
// ["Level: 3"]}. The file is the service's memory: it is never rewritten, and it keeps events
// that were already sent.
//
// initialize() reads the configuration file (assets/config/analytics.json):
//   {"endpoint": "", "gameKey": "", "batchSize": 50}
// and, when it is there, "timeoutSeconds" (else kHttpTimeoutSeconds, http_client.h).
// With an http(s) endpoint, the uploader posts the events in batches (a JSON array of events) and
// moves a cursor (analytics.sent) past those the endpoint accepted, so events survive an endpoint
// that is down and a restart of the game, and none is posted twice (see AnalyticsUploader).
// The game key is sent with each post, only to the configured address, and never written to the
// log.
//
// Both files are the game's own: never written through a symbolic link, never opened so that a
// pipe could hold the game; a link, folder or pipe standing at either name is set aside
// ("analytics.jsonl.aside-1") with one log line, and a fresh file takes its place. An event line
// is at most AnalyticsUploader::kMaxLineBytes long; a longer event is refused. A fault that recurs
// (a file that cannot be opened or written) is said once, then only when it changes or ends.
//
// Main thread only. pump() (every frame) moves the uploads along and hands the uploader's log
// lines to the log callback.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/service_types.h"

namespace sb {

class AnalyticsUploader;

struct FileAnalyticsOptions {
  std::string configPath;             // the configuration file
  std::string saveDir;                // where analytics.jsonl and analytics.sent live
  LogFn log;                          // may be empty
  std::function<double()> wallClock;  // seconds since 1970, for event times; empty: the system's
  RealClock clock;       // for how often a recurring fault is said; empty: a steady clock
  double retryMin = 1;   // seconds before retrying a failed post, doubling...
  double retryMax = 60;  // ...up to this
};

class FileAnalytics final : public Analytics {
 public:
  explicit FileAnalytics(FileAnalyticsOptions options);
  ~FileAnalytics() override;
  FileAnalytics(const FileAnalytics&) = delete;
  FileAnalytics& operator=(const FileAnalytics&) = delete;

  bool initialize() override;
  bool addProgression(ProgressionStatus status, const std::vector<std::string>& names) override;
  void pump() override;

  // Events recorded during this run, oldest first (the scenario runner's `event` condition).
  const std::vector<ProgressionEvent>& recordedEvents() const { return recorded_; }
  // Whether the uploader runs (an endpoint is configured and usable).
  bool uploading() const { return uploader_ != nullptr; }
  std::string eventsPath() const;
  std::string cursorPath() const;

 private:
  bool openEventsFile();
  // Sets aside what stands at the events file's name when it is not a regular file; whether it did.
  bool setAsideEventsFile(const std::string& what);
  void closeEventsFile();
  double now() const;
  bool writePending();
  void log(const std::string& line) const;
  // "events are kept in FILE", or why they cannot be kept on disk (the save folder is a file).
  std::string whereEventsAreKept() const;

  FileAnalyticsOptions options_;
  bool initialized_ = false;
  std::string session_;  // random; with a counter, makes each event's id
  long nextEvent_ = 1;
  int events_ = -1;  // the events file, open for appending
  RepeatedFault openFault_, writeFault_;
  std::vector<std::string> unwritten_;  // lines the disk refused; retried at the next add or pump
  std::vector<ProgressionEvent> recorded_;
  MainThreadQueue<std::string> workerLogs_;  // declared before uploader_: outlives it
  std::vector<std::string> delivering_;
  std::unique_ptr<AnalyticsUploader> uploader_;
};

}  // namespace sb
