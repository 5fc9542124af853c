/*
 * Makes one temporary folder for the process and removes it again, keeping its path in a global
 * buffer that doubles as the "made" flag. Making it first sweeps folders left by dead processes,
 * judged by the process id in their names, then arms the exit and terminate handlers.
 */
#include "platform/app/temp_save_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>

namespace sb {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "switchback-";

// The folder made by this process; a fixed buffer, read by the exit and terminate handlers.
char g_folder[4096] = {};

void removeAtExit() {
  removeTempSaveFolder();
}

[[noreturn]] void removeAndTerminate() {
  removeTempSaveFolder();
  // abort() runs no atexit handlers, so the folder has to go first.
  std::abort();
}

// The process id in "switchback-<pid>-XXXXXX", or 0 for a name of another shape.
pid_t ownerOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(std::char_traits<char>::length(kPrefix));
  const size_t dash = rest.find('-');
  // Seven is the second dash plus six characters: "4321-Ab12Cd" has its dash at 4 and size 11.
  if (dash == std::string::npos || dash == 0 || rest.size() - dash != 7) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

}  // namespace

int sweepStaleTempSaveFolders(const std::string& tempDir) {
  int swept = 0;
  std::error_code ec;
  for (fs::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = ownerOf(name);
    if (pid <= 0 || pid == ::getpid()) continue;
    struct stat info {};
    // lstat does not follow links, so a symbolic link with a matching name is left alone.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    // Signal 0 only probes. EPERM means the process exists under another user, so only ESRCH
    // counts as gone.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive (or not ours to ask)
    std::error_code removed;
    // Its own error code lets the sweep go on after a folder that cannot be removed.
    fs::remove_all(it->path(), removed);
    if (!removed) ++swept;
  }
  return swept;
}

std::string makeTempSaveFolder() {
  if (g_folder[0] != '\0') return g_folder;
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return {};
  sweepStaleTempSaveFolders(temp.string());
  std::string pattern = (temp / (kPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (pattern.size() >= sizeof g_folder || !::mkdtemp(pattern.data())) return {};
  pattern.copy(g_folder, pattern.size());
  g_folder[pattern.size()] = '\0';
  std::atexit(removeAtExit);
  std::set_terminate(removeAndTerminate);
  return pattern;
}

void removeTempSaveFolder() {
  if (g_folder[0] == '\0') return;
  std::error_code ec;
  fs::remove_all(g_folder, ec);
  g_folder[0] = '\0';
}

}  // namespace sb
