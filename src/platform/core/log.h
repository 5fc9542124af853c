#pragma once
// Log: the engine log. One line per call, to stderr (unless quiet) and to a file when set, and kept
// in memory (the most recent lines) for scenario conditions. Main thread only.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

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

}  // namespace sb
