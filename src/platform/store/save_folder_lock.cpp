/*
 * Turns a non-blocking flock attempt into a result, keeping the descriptor open only when the lock
 * is owned.
 */
#include "platform/store/save_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace sb {

SaveFolderLock::SaveFolderLock(const std::filesystem::path& dir) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    result_ = Result::Owned;
    return;
  }
  // errno is read here because close() may overwrite it.
  result_ = errno == EWOULDBLOCK ? Result::InUse : Result::NoLock;
  ::close(fd_);
  // Otherwise the destructor would close this number again, perhaps another file's by then.
  fd_ = -1;
}

SaveFolderLock::~SaveFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace sb
