/*
 * Turns progression calls into JSON lines on disk and, when an endpoint is configured, lets an
 * uploader send them on. An event passes through unwritten_ and leaves it once its line has been
 * written and flushed, so a disk that refuses it costs only a later retry from addProgression() or
 * pump(). The uploader gets no events directly: it is given the file paths and woken after a
 * write. Its log lines come back through workerLogs_, which pump() empties into the log callback.
 * Recording works without initialize(), which only decides about sending.
 */
#include "platform/services/file_analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/services/analytics_uploader.h"

namespace sb {

namespace {

constexpr const char* kEventsFile = "analytics.jsonl";
constexpr const char* kCursorFile = "analytics.sent";

// Sixteen zero-padded hex digits plus the terminator fill the 17 bytes exactly; 255, for example,
// gives 00000000000000ff.
std::string randomSession() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", pick(device));
  return text;
}

// Reads the configuration into `settings`; on failure, returns why.
std::string readConfig(const std::string& path, UploaderSettings* settings) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  // With exceptions switched off, malformed text yields a discarded value, which the next line
  // turns into an error message instead of a throw.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return path + ": not a JSON object";
  // A missing key counts as success and leaves the default in place; only a value of the wrong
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
    // The type is tested first because get<int>() throws on a value such as a string.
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
  // An empty endpoint passes on purpose: initialize() takes it as the choice to keep events on
  // disk only.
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
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Complete";
}

FileAnalytics::FileAnalytics(FileAnalyticsOptions options)
    : options_(std::move(options)), session_(randomSession()) {}

// The uploader stops first (a post in flight is abandoned); then the file closes.
FileAnalytics::~FileAnalytics() {
  uploader_.reset();
  pump();  // the uploader's last lines
}

std::string FileAnalytics::eventsPath() const {
  return (std::filesystem::path(options_.saveDir) / kEventsFile).string();
}

std::string FileAnalytics::cursorPath() const {
  return (std::filesystem::path(options_.saveDir) / kCursorFile).string();
}

bool FileAnalytics::initialize() {
  if (initialized_) return true;
  // Set before the configuration is read, so the file is read and the uploader created at most
  // once.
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
  settings.retryMin = options_.retryMin;
  settings.retryMax = options_.retryMax;
  settings.eventsPath = eventsPath();
  settings.cursorPath = cursorPath();
  uploader_ = std::make_unique<AnalyticsUploader>(std::move(settings), workerLogs_);
  uploader_->start();
  log("analytics: sending events to the configured endpoint");
  return true;
}

bool FileAnalytics::addProgression(ProgressionStatus status,
                                   const std::vector<std::string>& names) {
  // Both checks come before anything is stored or counted, so a refused event uses up no id and
  // leaves no trace in recorded_.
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
  event.time =
      options_.wallClock
          ? options_.wallClock()
          : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // The random session part keeps ids of different runs apart, the counter those within a run:
  // session 00000000000000ff gives 00000000000000ff-1, then 00000000000000ff-2.
  nlohmann::json line = {{"id", session_ + "-" + std::to_string(nextEvent_++)},
                         {"time", event.time},
                         {"status", progressionStatusName(status)},
                         {"names", names}};
  // Names are the game's text; dump() escapes them, and replaces invalid UTF-8 instead of
  // throwing, so no name can break the line format.
  unwritten_.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  recorded_.push_back(std::move(event));
  // The result is ignored because the event is already held in memory; true means recorded, not
  // yet on disk.
  writePending();
  return true;
}

void FileAnalytics::pump() {
  if (!unwritten_.empty()) writePending();
  if (uploader_) uploader_->pump();
  // Drained after the uploader's turn, so lines it queues there reach the log in the same call.
  workerLogs_.drain(delivering_);
  for (const std::string& line : delivering_) log(line);
}

bool FileAnalytics::openEventsFile() {
  if (events_) return true;
  // The error_code overloads keep a bad save folder from throwing; the failure shows up as a null
  // file below.
  std::error_code ec;
  std::filesystem::create_directories(options_.saveDir, ec);
  const std::string path = eventsPath();
  // A line torn by a crash must not swallow the next event: end it first.
  bool needsNewline = false;
  // An empty file is left out because there is no last byte to seek back to.
  if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(-1, std::ios::end);
    needsNewline = in.get() != '\n';
  }
  events_.reset(std::fopen(path.c_str(), "ab"));
  if (!events_) return false;
  if (needsNewline) std::fputc('\n', events_.get());
  return true;
}

// Writes the waiting lines in order and drops from the queue those that went through. If the third
// of five fails and the flush succeeds, written is 2: two lines are erased and three stay for the
// next try.
bool FileAnalytics::writePending() {
  if (!openEventsFile()) {
    log("analytics: cannot open " + eventsPath() + "; " + std::to_string(unwritten_.size()) +
        " events wait in memory");
    return false;
  }
  size_t written = 0;
  for (const std::string& line : unwritten_) {
    const std::string text = line + '\n';
    if (std::fwrite(text.data(), 1, text.size(), events_.get()) != text.size()) break;
    ++written;
  }
  const bool flushed = std::fflush(events_.get()) == 0;
  if (written < unwritten_.size() || !flushed) {
    log("analytics: cannot write " + eventsPath() + "; events wait in memory");
    // Reopening goes through openEventsFile() again, which ends a half-written line with a newline
    // before anything is appended.
    events_.reset();  // reopen next time
    if (!flushed) return false;
  }
  unwritten_.erase(unwritten_.begin(), unwritten_.begin() + static_cast<std::ptrdiff_t>(written));
  // Woken only after the flush, because the uploader reads the events from the file and not from
  // this object's buffer.
  if (written > 0 && uploader_) uploader_->wake();
  return unwritten_.empty();
}

std::string FileAnalytics::whereEventsAreKept() const {
  // Two codes, so that the is_directory() call cannot overwrite the reason the folder could not be
  // made, which goes into the message.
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
