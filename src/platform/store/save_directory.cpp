/*
 * Picks the settings folder from two environment values: the first absolute one wins, and the path
 * is only built, not created on disk.
 */
#include "platform/store/save_directory.h"

#include <cstdlib>

#include "platform/store/store_error.h"

namespace sb {

namespace {

bool isAbsolute(const char* dir) {
  // Null, which getenv() returns for an unset variable, must be caught before a path is built from
  // it; an empty string counts as relative.
  return dir && std::filesystem::path(dir).is_absolute();
}

}  // namespace

std::filesystem::path defaultSaveDirectory(const char* xdgDataHome, const char* home) {
  if (isAbsolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "switchback";
  if (isAbsolute(home)) return std::filesystem::path(home) / ".local" / "share" / "switchback";
  throw StoreError(
      "no place for saved settings: neither XDG_DATA_HOME nor HOME is an absolute directory "
      "(give one with --save-dir DIR)");
}

std::filesystem::path defaultSaveDirectory() {
  return defaultSaveDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace sb
