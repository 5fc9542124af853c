#pragma once
// Log: the engine log. One line per call, to stderr (unless quiet) and to a file when set, and kept
// in memory (the most recent lines) for scenario conditions. Main thread only.
//
// A line is written as text a terminal cannot take for its own commands: every byte it cannot
// print (a control character, NUL, ESC, a C1 control) is written as \xNN.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// `text` as the log writes it: what cannot be printed as \xNN.
std::string printable(std::string_view text);

class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void write(std::string_view line);

  void setEcho(bool echo) { echo_ = echo; }
  // Appends to `path` from now on; false when it cannot be opened.
  bool openFile(const std::string& path);

  // Starts a new window: countSince() counts only lines written after the latest mark.
  void mark() { markIndex_ = total_; }
  // Lines equal to `line` written since the latest mark (within the kept history).
  size_t countSinceMark(std::string_view line) const;
  // All kept lines, oldest first (up to kKeep).
  std::vector<std::string> recent() const;
  uint64_t total() const { return total_; }

  static constexpr size_t kKeep = 1 << 14;

 private:
  std::vector<std::string> ring_;  // reused strings: writing a short line does not allocate
  uint64_t total_ = 0;
  uint64_t markIndex_ = 0;
  bool echo_ = true;
  std::FILE* file_ = nullptr;
};

// RepeatedFault: one fault that may recur every frame (a file that cannot be opened, an endpoint
// that is down), said once instead of at every attempt. A fault is said the first time; while the
// same text recurs nothing more is said; a changed text is said, but never sooner than a minute
// after the fault was last said; the end of a fault that was said is said once. So a fault costs
// at most two lines a minute however often it recurs or flaps. Does not allocate after the first
// text of each length; the caller writes the line (to the engine log or a service's log).
class RepeatedFault {
 public:
  static constexpr double kMinInterval = 60;  // seconds between two lines about the same fault

  // Whether `text`, the fault as it stands now, is to be written now. `now` is in seconds of any
  // clock that does not go back (the world's real time, a steady clock).
  bool report(std::string_view text, double now);
  // Whether the fault has just ended after it was said (write that once).
  bool clear();
  // Whether a fault is current (reported and not cleared since).
  bool active() const { return active_; }

 private:
  std::string said_;  // the text last written; empty while no fault was said or after its end
  double saidAt_ = 0;
  bool everSaid_ = false;
  bool active_ = false;
};

}  // namespace sb
