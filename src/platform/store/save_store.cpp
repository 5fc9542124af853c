#include "platform/store/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/core/regular_file.h"
#include "platform/store/memory_store.h"
#include "platform/store/save_folder_lock.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_error.h"
#include "platform/store/write_ahead_log.h"

namespace sb {

namespace {

namespace fs = std::filesystem;

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// `base` + "-<time>", with "-N" added when that name is taken (damaged twice in one second).
fs::path unusedName(const std::string& base) {
  std::error_code ec;
  const std::string stamped = base + "-" + timestamp();
  fs::path name = stamped;
  // A dangling link at a name is something there too (never written through).
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n)
    name = stamped + "-" + std::to_string(n);
  return name;
}

fs::path lastGoodCopy(const fs::path& file) {
  return file.string() + ".last-good";
}

// Moves the damaged save (and its write-ahead log files) to a name no later run will open.
bool moveAside(const fs::path& file, fs::path& kept) {
  std::error_code ec;
  kept = unusedName(file.string() + ".broken");
  fs::rename(file, kept, ec);
  if (ec) return false;
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = file.string() + suffix;
    if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, kept.string() + suffix, ec);
  }
  return true;
}

// Copies `from` to the new file `to` a block at a time; false when it cannot be made whole.
bool copyAside(const fs::path& from, const fs::path& to) {
  std::string why;
  const int in = openOwnFile(from.string(), O_RDONLY, why);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char block[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, block + done, static_cast<size_t>(n - done));
      ok = w > 0 || (w < 0 && errno == EINTR);
      if (w > 0) done += w;
    }
  }
  ok = ok && ::fdatasync(out) == 0;
  const int error = errno;
  ::close(in);
  if (out >= 0) ::close(out);
  if (!ok && out >= 0) ::unlink(to.c_str());
  errno = error;
  return ok;
}

// What is wrong with a file SQLite keeps beside the save, or "" when it is usable: the game
// writes only regular files there, and never a log anywhere near kLargestLogBytes.
std::string unusableSideFile(const fs::path& side, bool isLog) {
  std::string what = notAnOwnFile(side.string());
  struct stat info {};
  if (what.empty() && isLog && ::lstat(side.c_str(), &info) == 0 &&
      static_cast<uint64_t>(info.st_size) > kLargestLogBytes)
    what = "larger than any log the game writes (" + std::to_string(info.st_size) + " bytes)";
  return what;
}

// A log or journal beside the save that the game cannot have left (a folder, a link, a named
// pipe, a log of gigabytes) would make SQLite fail at every start, follow the link or read it
// all: it is moved aside unread, as a damaged file is, and the save is played without it.
void keepAsideUnusableSideFiles(const fs::path& file, const StoreLog& log) {
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    const fs::path side = file.string() + suffix;
    const std::string what = unusableSideFile(side, suffix == std::string_view("-wal"));
    if (what.empty()) continue;
    const fs::path kept = unusedName(side.string() + ".broken");
    std::error_code ec;
    fs::rename(side, kept, ec);
    log("save: " + side.string() + ": " + what + "; " +
        (ec ? "it cannot be moved aside (" + ec.message() + ")"
            : "kept as " + kept.filename().string() + ", the save is played without it"));
  }
}

// A write-ahead log left by a run that did not close the save (a crash, a kill, a dead battery)
// is replayed by SQLite at open up to its first broken frame, and whatever followed is deleted
// without a word. Read before SQLite touches it: when saves would be dropped, a copy is kept
// aside and one line says how much.
void keepABrokenLog(const fs::path& file, const StoreLog& log) {
  const fs::path wal = file.string() + "-wal";
  std::error_code ec;
  WalScan scan;
  std::string why;
  if (!fs::is_regular_file(fs::symlink_status(wal, ec)) ||
      !scanWriteAheadLogFile(wal.string(), scan, why) || !scan.losesSaves())
    return;
  const fs::path kept = unusedName(wal.string() + ".broken");
  const bool copied = copyAside(wal, kept);
  const std::string where = scan.headerValid
                                ? "breaks at frame " + std::to_string(scan.brokenAt) + " of " +
                                      std::to_string(scan.frames) + " (replayed up to frame " +
                                      std::to_string(scan.replayed) + ")"
                                : "has a damaged header (none of its " +
                                      std::to_string(scan.frames) + " frames can be replayed)";
  const std::string copy =
      copied ? "kept as " + kept.filename().string()
             : "it cannot be kept aside (" + std::string(std::strerror(errno)) + ")";
  log("save: " + wal.string() + ": the log of the last run's saves " + where + "; " +
      std::to_string(scan.lostCommits) + " later saves are lost from the game; " + copy);
}

// The save can be read but not written: its progress is played with, in memory.
std::unique_ptr<Store> playWithoutSaving(const fs::path& file, const std::string& why,
                                         const SqliteStore::WarningSink& warn,
                                         const StoreLog& log) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    log("save: " + why + "; playing without saving");
    return std::make_unique<MemoryStore>();
  }
  try {
    auto store = SqliteStore::readWithoutSaving(file, warn);
    log("save: " + why + "; playing with the saved progress, without saving");
    return store;
  } catch (const StoreError& e) {
    // Damaged as well as unwritable: nothing can be moved aside or restored in its folder.
    try {
      auto copy = SqliteStore::readWithoutSaving(lastGoodCopy(file), warn);
      if (!copy->empty()) {
        log("save: " + std::string(e.what()) + ", and it cannot be written; playing from the " +
            "last good copy " + lastGoodCopy(file).filename().string() + ", without saving");
        return copy;
      }
    } catch (const StoreError&) {
    }
    log("save: " + std::string(e.what()) + ", and it cannot be written; playing without saving");
    return std::make_unique<MemoryStore>();
  }
}

// " of <date>" for the time the file was last written, or "" when that is unknown.
std::string whenWritten(const fs::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return "";
  std::tm tm{};
  gmtime_r(&info.st_mtime, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, " of %Y-%m-%d %H:%M UTC", &tm);
  return buf;
}

// A save of a newer version is left as it is (this version cannot know what it holds); the game
// plays from the last good copy when this version can read it (a bit flipped in the version
// looks just like a newer save), else from a fresh start, without saving either way.
std::unique_ptr<Store> playANewerSave(const fs::path& file, const std::string& why,
                                      const SqliteStore::WarningSink& warn, const StoreLog& log) {
  try {
    auto copy = SqliteStore::readWithoutSaving(lastGoodCopy(file), warn);
    if (!copy->empty()) {
      log("save: " + why + "; playing from the last good copy " +
          lastGoodCopy(file).filename().string() + whenWritten(lastGoodCopy(file)) +
          ", without saving");
      return copy;
    }
  } catch (const StoreError&) {
  }
  log("save: " + why + "; playing without saving");
  return std::make_unique<MemoryStore>();
}

// Puts the last good copy in the damaged save's place and opens it; null when there is no copy
// or it fails the checks too (then it is taken out again, the copy itself left as it is).
std::unique_ptr<SqliteStore> restoreLastGood(const fs::path& file,
                                             const SqliteStore::WarningSink& warn) {
  std::error_code ec;
  const fs::path copy = lastGoodCopy(file);
  if (!fs::is_regular_file(fs::symlink_status(copy, ec))) return nullptr;
  fs::copy_file(copy, file, fs::copy_options::overwrite_existing, ec);
  if (ec) return nullptr;
  try {
    auto store = std::make_unique<SqliteStore>(file, warn);
    if (!store->empty()) return store;
  } catch (const StoreError&) {
  }
  fs::remove(file, ec);
  return nullptr;
}

// A damaged save is kept aside, never written over; the game goes on from the last good copy
// when there is one, else from a fresh save, and says which.
std::unique_ptr<Store> recoverDamaged(const fs::path& file, const std::string& why,
                                      const SqliteStore::WarningSink& warn, const StoreLog& log) {
  fs::path kept;
  if (!moveAside(file, kept)) return playWithoutSaving(file, why, warn, log);
  const std::string keptAs = "; kept as " + kept.filename().string();
  if (auto restored = restoreLastGood(file, warn)) {
    log("save: " + why + keptAs + ", starting from the last good copy " +
        lastGoodCopy(file).filename().string() + whenWritten(lastGoodCopy(file)));
    return restored;
  }
  try {
    auto fresh = std::make_unique<SqliteStore>(file, warn);
    log("save: " + why + keptAs + ", starting fresh (there is no good copy to start from)");
    return fresh;
  } catch (const StoreError& e) {
    if (e.kind() == StoreError::Kind::InUse) throw;
    log("save: " + why + keptAs + "; " + e.what() + ", playing without saving");
    return std::make_unique<MemoryStore>();
  }
}

// Rows the game cannot have written are not written over: the file as it was found is kept
// aside first, then they are taken out of the save.
void keepUnusableRows(SqliteStore& store, const StoreLog& log) {
  const fs::path kept = unusedName(store.file().string() + ".broken");
  const std::string count = std::to_string(store.unusableRows());
  std::string error;
  if (!store.copyTo(kept, error)) {
    log("save: " + store.file().string() + ": " + count +
        " unusable settings stay in the file (it cannot be copied aside: " + error + ")");
    return;
  }
  if (!store.dropUnusableRows(error)) {
    log("save: " + store.file().string() + ": cannot take out the unusable settings (" + error +
        "); the file as found is kept as " + kept.filename().string());
    return;
  }
  log("save: " + store.file().string() + ": " + count +
      " unusable settings taken out of the save; the file as found is kept as " +
      kept.filename().string());
}

// After a clean open, the save as it is becomes the copy a later damaged save starts from.
void refreshLastGood(SqliteStore& store, const StoreLog& log) {
  if (store.empty()) return;
  std::string error;
  if (!store.copyTo(lastGoodCopy(store.file()), error)) {
    log("save: " + store.file().string() + ": cannot refresh the last good copy (" + error + ")");
  }
}

std::unique_ptr<Store> openInFolder(const fs::path& file, const StoreLog& log) {
  SqliteStore::WarningSink warn = [log](const std::string& line) { log("save: " + line); };
  keepAsideUnusableSideFiles(file, log);
  keepABrokenLog(file, log);
  try {
    auto store = std::make_unique<SqliteStore>(file, warn);
    if (store->unusableRows() > 0) keepUnusableRows(*store, log);
    refreshLastGood(*store, log);
    return store;
  } catch (const StoreError& e) {
    switch (e.kind()) {
      case StoreError::Kind::InUse:
        throw;
      case StoreError::Kind::Newer:
        return playANewerSave(file, e.what(), warn, log);
      case StoreError::Kind::Unwritable:
        return playWithoutSaving(file, e.what(), warn, log);
      case StoreError::Kind::Damaged:
        return recoverDamaged(file, e.what(), warn, log);
    }
  }
  return std::make_unique<MemoryStore>();
}

// The store the game plays with, and the lock on its folder for as long as it is open.
class FolderStore final : public Store {
 public:
  FolderStore(std::unique_ptr<SaveFolderLock> lock, std::unique_ptr<Store> inner)
      : lock_(std::move(lock)), inner_(std::move(inner)) {}
  ~FolderStore() override { inner_.reset(); }  // the last commit, then the lock goes

  int32_t getInt(std::string_view key) const override { return inner_->getInt(key); }
  void setInt(std::string_view key, int32_t value) override { inner_->setInt(key, value); }
  const std::string& getString(std::string_view key) const override {
    return inner_->getString(key);
  }
  void setString(std::string_view key, std::string_view value) override {
    inner_->setString(key, value);
  }
  void commit() override { inner_->commit(); }

 private:
  std::unique_ptr<SaveFolderLock> lock_;
  std::unique_ptr<Store> inner_;
};

}  // namespace

std::unique_ptr<Store> openSaveStore(const fs::path& dir, const StoreLog& log) {
  const fs::path file = dir / SqliteStore::kFileName;
  std::error_code ec;
  // The folder is locked before anything in it is looked at; one that cannot be made is
  // reported by the store's own open below.
  if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  auto lock = std::make_unique<SaveFolderLock>(dir);
  if (lock->result() == SaveFolderLock::Result::InUse) {
    throw StoreError(StoreError::Kind::InUse,
                     fs::absolute(file, ec).string() + ": " + SqliteStore::kInUse);
  }
  auto store = openInFolder(file, log);
  auto owned = std::make_unique<FolderStore>(std::move(lock), std::move(store));
  return owned;
}

}  // namespace sb
