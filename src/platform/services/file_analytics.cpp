/*
 * Turns each progression event into one JSON line, appends it to a file on disk and, when an
 * endpoint is configured, starts an uploader that works from that file. A new line enters
 * unwritten_, and writePending() moves out as many as the disk takes; the rest are tried again at
 * the next event or pump(). Recording does not depend on initialize(), because the file is opened
 * by the first write that needs it. The uploader's log lines travel back through workerLogs_,
 * which pump() empties on the calling thread.
 */
#include "platform/services/file_analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/regular_file.h"
#include "platform/services/analytics_files.h"
#include "platform/services/analytics_uploader.h"

namespace sb {

namespace {

constexpr const char* kEventsFile = "analytics.jsonl";
constexpr const char* kCursorFile = "analytics.sent";

// Gives sixteen hex digits padded with zeros, so a pick of 255 becomes 00000000000000ff; the
// seventeenth byte of the buffer is for the terminator.
std::string randomSession() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", pick(device));
  return text;
}

// Reads the configuration into `settings`; on failure, returns why.
std::string readConfig(const std::string& path, UploaderSettings* settings) {
  constexpr size_t kMaxConfigBytes = 64 * 1024;
  std::string contents, why;
  if (!readRegularFile(path, kMaxConfigBytes, contents, why))
    return "cannot read " + path + " (" + why + ")";
  // With exceptions turned off, a syntax error yields a discarded value, which the next line
  // reports like any other bad configuration.
  const nlohmann::json doc = nlohmann::json::parse(contents, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return path + ": not a JSON object";
  // A missing key counts as success and leaves the default in `settings`; only a key of the wrong
  // type fails.
  auto text = [&doc](const char* key, std::string* out) -> bool {
    if (!doc.contains(key)) return true;
    if (!doc[key].is_string()) return false;
    *out = doc[key].get<std::string>();
    return true;
  };
  if (!text("endpoint", &settings->endpoint)) return path + ": \"endpoint\" must be a string";
  if (!text("gameKey", &settings->gameKey)) return path + ": \"gameKey\" must be a string";
  if (doc.contains("batchSize")) {
    // The type is tested first because get<int>() throws on a string. Both "50" and 50.0 are
    // refused, as neither is stored as an integer.
    if (!doc["batchSize"].is_number_integer() || doc["batchSize"].get<int>() < 1) {
      return path + ": \"batchSize\" must be a whole number of at least 1";
    }
    settings->batchSize = doc["batchSize"].get<int>();
  }
  if (doc.contains("timeoutSeconds")) {
    if (!doc["timeoutSeconds"].is_number() || doc["timeoutSeconds"].get<double>() <= 0) {
      return path + ": \"timeoutSeconds\" must be a positive number";
    }
    settings->timeoutSeconds = doc["timeoutSeconds"].get<double>();
  }
  // An empty endpoint is valid and means that nothing is sent. The comparison is case-sensitive,
  // so a scheme in capitals is refused.
  const std::string& e = settings->endpoint;
  if (!e.empty() && !e.starts_with("http://") && !e.starts_with("https://")) {
    return path + ": \"endpoint\" must be an http:// or https:// address";
  }
  return {};
}

}  // namespace

std::string_view progressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "Complete";
}

FileAnalytics::FileAnalytics(FileAnalyticsOptions options)
    : options_(std::move(options)), session_(randomSession()) {}

// The uploader stops first (a post in flight is abandoned); then the file closes.
FileAnalytics::~FileAnalytics() {
  uploader_.reset();
  pump();  // the uploader's last lines
  closeEventsFile();
}

double FileAnalytics::now() const {
  // The fallback is steady rather than wall time, so setting the system clock does not disturb how
  // often a fault is repeated.
  if (options_.clock) return options_.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string FileAnalytics::eventsPath() const {
  return (std::filesystem::path(options_.saveDir) / kEventsFile).string();
}

std::string FileAnalytics::cursorPath() const {
  return (std::filesystem::path(options_.saveDir) / kCursorFile).string();
}

bool FileAnalytics::initialize() {
  if (initialized_) return true;
  // Set before the configuration is read: the file is read once per object, and later calls return
  // true whatever the first one returned.
  initialized_ = true;
  UploaderSettings settings;
  const std::string error = readConfig(options_.configPath, &settings);
  if (!error.empty()) {
    log("analytics: " + error + "; " + whereEventsAreKept() + ", not sent");
    return false;
  }
  if (settings.endpoint.empty()) {
    log("analytics: no endpoint; " + whereEventsAreKept());
    return true;
  }
  // Before the uploader reads its cursor: a cursor of a file set aside would be wrong.
  openEventsFile();
  settings.retryMin = options_.retryMin;
  settings.retryMax = options_.retryMax;
  settings.eventsPath = eventsPath();
  settings.cursorPath = cursorPath();
  uploader_ = std::make_unique<AnalyticsUploader>(std::move(settings), workerLogs_);
  uploader_->start();
  log("analytics: sending events to the configured endpoint");
  return true;
}

// True means the event was accepted, not that it is on disk: a line the disk refuses stays in
// unwritten_, so the result of writePending() is not needed here. A refused event reaches neither
// recorded_ nor unwritten_.
bool FileAnalytics::addProgression(ProgressionStatus status,
                                   const std::vector<std::string>& names) {
  if (names.empty() || names.size() > 3) {
    log("analytics: a progression event needs one to three names; not recorded");
    return false;
  }
  for (const std::string& name : names) {
    if (name.empty()) {
      log("analytics: a progression name is empty; not recorded");
      return false;
    }
  }
  ProgressionEvent event;
  event.status = status;
  event.names = names;
  event.language = language_;
  event.time =
      options_.wallClock
          ? options_.wallClock()
          : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // Ids run like 00000000000000ff-1, then 00000000000000ff-2. The counter moves on even when the
  // line is refused below as too long, so numbers can be skipped.
  nlohmann::json line = {{"id", session_ + "-" + std::to_string(nextEvent_++)},
                         {"time", event.time},
                         {"status", progressionStatusName(status)},
                         {"names", names}};
  if (!language_.empty()) line["language"] = language_;
  // Names are the game's text; dump() escapes them, and replaces invalid UTF-8 instead of
  // throwing, so no name can break the line format.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Measured after escaping and without the newline, so a quotation mark inside a name counts as
  // two bytes.
  if (text.size() > AnalyticsUploader::kMaxLineBytes) {
    log("analytics: an event of " + std::to_string(text.size()) + " bytes is over the " +
        std::to_string(AnalyticsUploader::kMaxLineBytes) + " an event may take; not recorded");
    return false;
  }
  unwritten_.push_back(std::move(text));
  recorded_.push_back(std::move(event));
  writePending();
  return true;
}

// Waiting lines are written before the uploader gets its turn, and the worker's messages are
// drained after it, so those it queued during this call are logged in the same frame.
void FileAnalytics::pump() {
  if (!unwritten_.empty()) writePending();
  if (uploader_) uploader_->pump();
  workerLogs_.drain(delivering_);
  for (const std::string& line : delivering_) log(line);
}

// Used by openEventsFile() when something other than a regular file holds the name. If it cannot
// be moved, the cursor and the uploader are left as they were.
bool FileAnalytics::setAsideEventsFile(const std::string& what) {
  const std::string path = eventsPath();
  const std::string aside = setAside(path);
  if (aside.empty()) return false;
  log("analytics: " + path + " is " + what + "; kept aside as " + aside +
      ", events go to a new file");
  // The cursor counted the bytes of what was set aside.
  ::unlink(cursorPath().c_str());
  // Null while initialize() opens the file, but a later reopening can also end up here with the
  // uploader already running.
  if (uploader_) uploader_->eventsFileReplaced();
  return true;
}

void FileAnalytics::closeEventsFile() {
  if (events_ >= 0) ::close(events_);
  events_ = -1;
}

bool FileAnalytics::openEventsFile() {
  if (events_ >= 0) return true;
  std::error_code ec;
  // A failure is not handled here; it shows up as the reason the open below gives.
  std::filesystem::create_directories(options_.saveDir, ec);
  const std::string path = eventsPath();
  // Reading is needed besides appending, for the look at the last byte further down.
  constexpr int kAppend = O_RDWR | O_APPEND | O_CREAT;
  std::string why;
  bool notAFile = false;
  events_ = openOwnFile(path, kAppend, why, &notAFile);
  // The second attempt adds O_EXCL, so it succeeds only by creating the file; anything that took
  // the name in between is refused.
  if (events_ < 0 && notAFile && setAsideEventsFile(why))
    events_ = openOwnFile(path, kAppend | O_EXCL, why, &notAFile);
  if (events_ < 0) {
    if (openFault_.report(why, now()))
      log("analytics: cannot open " + path + " (" + why + "); events wait in memory");
    return false;
  }
  if (openFault_.clear()) log("analytics: " + path + " opens again");
  // A line torn by a crash must not swallow the next event: end it first.
  struct stat info {};
  // Starts as a newline so that an empty file or a failed read adds nothing. In a file of 120
  // bytes the byte at offset 119 is read; if it is not a newline, the fragment is closed off as a
  // line of its own.
  char last = '\n';
  if (::fstat(events_, &info) == 0 && info.st_size > 0 &&
      ::pread(events_, &last, 1, info.st_size - 1) == 1 && last != '\n')
    writeWhole(events_, "\n");
  return true;
}

// Writes oldest first and stops at the first refusal, which keeps the file in recording order.
// With three lines waiting and the second refused, `written` is 1: one line is erased and two stay
// for the next call.
bool FileAnalytics::writePending() {
  if (!openEventsFile()) return false;
  size_t written = 0;
  for (const std::string& line : unwritten_) {
    // One write a line: an appended line is whole or (on a full disk) torn at its end.
    std::string text = line + '\n';
    if (!writeWhole(events_, text)) break;
    ++written;
  }
  unwritten_.erase(unwritten_.begin(), unwritten_.begin() + static_cast<std::ptrdiff_t>(written));
  if (!unwritten_.empty()) {
    const std::string why = std::strerror(errno);
    if (writeFault_.report(why, now()))
      log("analytics: cannot write " + eventsPath() + " (" + why + "); events wait in memory");
    // Reopening also runs the last-byte check again, which ends a line that this failed write may
    // have left half done.
    closeEventsFile();  // reopen next time
  } else if (writeFault_.clear()) {
    log("analytics: " + eventsPath() + " is written again");
  }
  // Runs after a partial success too, since the lines before the refused one are complete.
  if (written > 0 && uploader_) uploader_->wake();
  return unwritten_.empty();
}

// Tries to create the folder, then lets is_directory() decide; `made` only adds the system's
// reason to the message.
std::string FileAnalytics::whereEventsAreKept() const {
  std::error_code made, ec;
  std::filesystem::create_directories(options_.saveDir, made);
  if (!std::filesystem::is_directory(options_.saveDir, ec)) {
    return "events cannot be kept on disk (" + options_.saveDir + " is not a folder" +
           (made ? ": " + made.message() : "") + ")";
  }
  return "events are kept in " + eventsPath();
}

void FileAnalytics::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

}  // namespace sb
