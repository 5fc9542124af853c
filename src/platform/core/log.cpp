#include "platform/core/log.h"

namespace sb {

Log::Log() : ring_(kKeep) {}

Log::~Log() {
  if (file_) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

void Log::write(std::string_view line) {
  ring_[total_ % kKeep].assign(line.data(), line.size());
  ++total_;
  if (echo_) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
}

size_t Log::countSinceMark(std::string_view line) const {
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
  if (everSaid_ && now - saidAt_ < kMinInterval) return false;
  said_.assign(text.data(), text.size());
  saidAt_ = now;
  everSaid_ = true;
  return true;
}

bool RepeatedFault::clear() {
  active_ = false;
  if (said_.empty()) return false;
  said_.clear();
  return true;
}

}  // namespace sb
