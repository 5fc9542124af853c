/*
 * Filters each line to printable text, keeps it in a ring of kKeep strings and copies it to stderr
 * and the file when those are on. total_ counts all lines ever written; a line's number modulo
 * kKeep is its slot, and the readers use this to find the oldest line still held. RepeatedFault is
 * separate: it only decides whether a recurring fault should be written now, and leaves the
 * writing to its caller.
 */
#include "platform/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/regular_file.h"

namespace sb {

Log::Log() : ring_(kKeep) {}

Log::~Log() {
  if (file_) std::fclose(file_);
}

namespace {

// Whether the byte at `i` is one a terminal or a log reader shows as text: printable ASCII, and
// the bytes of characters beyond it except the C1 controls (U+0080 to U+009F, C2 80 to C2 9F).
bool shows(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20 || c == 0x7f) return false;
  if (c == 0xc2 && i + 1 < s.size()) {
    const auto next = static_cast<unsigned char>(s[i + 1]);
    return next < 0x80 || next > 0x9f;
  }
  // Bytes 80 to 9F also occur inside ordinary characters (E2 82 AC is the euro sign), so they are
  // hidden only right after C2.
  if (c >= 0x80 && c <= 0x9f && i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xc2) return false;
  return true;
}

// Appends `s` to `out` with what it cannot print written as \xNN.
void appendPrintable(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (shows(s, i)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.append("\\x");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendPrintable(out, text);
  return out;
}

bool Log::openFile(const std::string& path) {
  std::string why;
  const int fd = openOwnFile(path, O_WRONLY | O_APPEND | O_CREAT, why);
  if (fd < 0) return false;
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) {
    ::close(fd);
    return false;
  }
  // The old file is closed only once the new one is open, so a failed call leaves logging as it
  // was.
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

void Log::write(std::string_view text) {
  std::string& line = ring_[total_ % kKeep];
  line.clear();
  appendPrintable(line, text);
  ++total_;
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    // Flushed after each line, so what was logged is already out of the process if it then
    // crashes.
    std::fflush(file_);
  }
}

size_t Log::countSinceMark(std::string_view line) const {
  // Lines are compared as stored, with \xNN in place of unprintable bytes. With kKeep 16384, 20000
  // lines written and a mark at 1000, counting starts at 3616, the oldest line still held.
  const uint64_t first =
      total_ > kKeep && markIndex_ < total_ - kKeep ? total_ - kKeep : markIndex_;
  size_t n = 0;
  for (uint64_t i = first; i < total_; ++i)
    if (ring_[i % kKeep] == line) ++n;
  return n;
}

std::vector<std::string> Log::recent() const {
  const uint64_t first = total_ > kKeep ? total_ - kKeep : 0;
  std::vector<std::string> out;
  for (uint64_t i = first; i < total_; ++i) out.push_back(ring_[i % kKeep]);
  return out;
}

bool RepeatedFault::report(std::string_view text, double now) {
  active_ = true;
  if (!said_.empty() && said_ == text) return false;
  // saidAt_ outlives clear(), which is what limits a flapping fault. Said at 0 s, cleared at 5 and
  // back at 10, it stays unsaid until a report at 60 s or later.
  if (everSaid_ && now - saidAt_ < kMinInterval) return false;
  said_.assign(text.data(), text.size());
  saidAt_ = now;
  everSaid_ = true;
  return true;
}

bool RepeatedFault::clear() {
  active_ = false;
  // A fault that report() held back was never said, so its end is not announced either.
  if (said_.empty()) return false;
  said_.clear();
  return true;
}

}  // namespace sb
