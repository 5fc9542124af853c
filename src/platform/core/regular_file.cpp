#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

namespace {

// Reads all of the regular file open at `fd` when it holds at most maxBytes.
bool readOpened(int fd, size_t maxBytes, std::string& out, std::string& why) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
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
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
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

// Puts the folder's entries (a rename into it) on the disk.
void syncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new file of our own at `path`, nothing standing there before: a file, link or pipe there is
// unlinked, a folder set aside.
int freshOwnFile(const std::string& path, std::string& why, std::string* asideAs) {
  ::unlink(path.c_str());
  bool notAFile = false;
  int fd = openOwnFile(path, O_WRONLY | O_CREAT | O_EXCL, why, &notAFile);
  if (fd < 0 && notAFile) {
    const std::string aside = setAside(path);
    if (aside.empty()) return -1;
    if (asideAs) *asideAs = aside;
    fd = openOwnFile(path, O_WRONLY | O_CREAT | O_EXCL, why);
  }
  return fd;
}

}  // namespace

bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why,
                     bool followLinks) {
  Descriptor file(openChecked(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), why, nullptr));
  if (file.get() < 0) return false;
  return readOpened(file.get(), maxBytes, out, why);
}

bool readOwnFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why,
                 bool* notAFile) {
  Descriptor file(openChecked(path, O_RDONLY | O_NOFOLLOW, why, notAFile));
  if (file.get() < 0) return false;
  return readOpened(file.get(), maxBytes, out, why);
}

bool replaceOwnFile(const std::string& path, std::string_view bytes, std::string& why,
                    std::string* asideAs) {
  if (!notAnOwnFile(path).empty()) {
    // A folder, a pipe or a link at the name: kept aside, so the rename below replaces nothing
    // of anyone's (a rename over a link would not write through it, but the link is not ours).
    const std::string aside = setAside(path);
    if (aside.empty()) {
      why = notAnOwnFile(path) + " that cannot be moved aside";
      return false;
    }
    if (asideAs) *asideAs = aside;
  }
  const std::string temp = path + ".partial";
  const int fd = freshOwnFile(temp, why, nullptr);
  if (fd < 0) return false;
  const bool written = writeWhole(fd, bytes);
  const int writeError = errno;
  const bool synced = written && ::fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !synced || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    why = std::strerror(!written ? writeError : !synced ? syncError : errno);
    ::unlink(temp.c_str());
    return false;
  }
  syncFolderOf(path);
  return true;
}

bool ownFolder(const std::string& path, std::string& why, std::string* asideAs) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    const std::string what = whatIsThere(info.st_mode);
    const std::string aside = setAside(path);
    if (aside.empty()) {
      why = what + " that cannot be moved aside";
      return false;
    }
    if (asideAs) *asideAs = aside;
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    why = "not a folder";
    return false;
  }
  return true;
}

std::string setAside(const std::string& path) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path + ".aside-" + std::to_string(n);
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) continue;  // taken: never replace what is there
    if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return {};
  }
  return {};
}

bool writeWhole(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string notAnOwnFile(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
  return whatIsThere(info.st_mode);
}

}  // namespace sb
