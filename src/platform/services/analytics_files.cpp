/*
 * Looks up a file's size without opening it.
 */
#include "platform/services/analytics_files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sb {

int64_t fileSize(const std::string& path) {
  struct stat info {};
  // lstat describes a link itself, so S_ISREG refuses it; an empty file gives 0.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

}  // namespace sb
