#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sb {

namespace {

std::string whatIsThere(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link, not a file";
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Why open(2) failed with `error`: what stands at the path when it is not a regular file (a link
// refused by O_NOFOLLOW, a pipe without a reader refused by O_NONBLOCK), else the system's reason.
std::string whyNotOpened(const std::string& path, int error, bool* notAFile) {
  struct stat info {};
  if (error != ENOENT && ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (notAFile) *notAFile = true;
    return whatIsThere(info.st_mode);
  }
  return error == ENOENT ? "no such file" : std::strerror(error);
}

// Opens without waiting (O_NONBLOCK: a named pipe does not wait for its other end) and keeps the
// descriptor only for a regular file.
int openChecked(const std::string& path, int flags, std::string& why, bool* notAFile) {
  if (notAFile) *notAFile = false;
  Descriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
  if (file.get() < 0) {
    why = whyNotOpened(path, errno, notAFile);
    return -1;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (notAFile) *notAFile = true;
    why = whatIsThere(info.st_mode);
    return -1;
  }
  return file.release();
}

}  // namespace

int openOwnFile(const std::string& path, int flags, std::string& why, bool* notAFile) {
  const int fd = openChecked(path, flags | O_NOFOLLOW, why, notAFile);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why,
                     bool followLinks) {
  Descriptor file(openChecked(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), why, nullptr));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
    why = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  out.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(file.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // shorter than it was a moment ago
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

std::string notAnOwnFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
  return whatIsThere(info.st_mode);
}

}  // namespace sb
