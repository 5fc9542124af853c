#include "platform/store/sqlite_store.h"

// Sections (each under a "// --- NAME" banner):
//   Opening and closing           the two ways to open, the destructor's last commit, failures
//   Reaching the file             the connection to the save, or its image in memory
//   Ready to write                the write-ahead log, the table, the header and the seal at open
//   The file as kept              dropping the rows skipped at open, copies of the save
//   Commits                       the changed keys and the seal in one transaction, retried
//
// The file's format and the checks it passes before it is trusted are in save_file_checks.h/.cpp.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/core/regular_file.h"
#include "platform/store/save_file_checks.h"
#include "platform/store/store_error.h"
#include "platform/store/write_ahead_log.h"

namespace sb {

namespace {

constexpr int kBusyWaitMs = 250;
// The log is emptied once it holds this many pages: it stays a few pages long, and whatever a
// log left by a kill holds are saves not yet in the file (SQLite's own checkpoint comes at a
// thousand pages and leaves the log at its largest size).
constexpr int kCheckpointPages = 8;

// After each commit: once the log holds kCheckpointPages, its pages go into the save and the log
// is cut to nothing.
int checkpointWhenLong(void*, sqlite3* db, const char* name, int pages) {
  if (pages >= kCheckpointPages)
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return SQLITE_OK;
}

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
const char* const kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
const char* const kUpsertSeal =
    "INSERT INTO settings(key, value) VALUES(CAST('seal' AS BLOB), ?1) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
const char* const kDeleteUnusable =
    "DELETE FROM settings WHERE NOT ((typeof(key) = 'text' AND (typeof(value) = 'text' OR "
    "(typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))) OR "
    "(typeof(key) = 'blob' AND key = CAST('seal' AS BLOB)))";

StoreError::Kind kindOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return StoreError::Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StoreError::Kind::InUse;
    default:  // cannot open beside it, read-only, full, I/O: what the file holds is still unknown
      return StoreError::Kind::Unwritable;
  }
}

// The largest save the game reads into memory (one that cannot be written): a save of every
// setting the game has is a few pages.
constexpr uint64_t kLargestSaveBytes = 64u << 20;

// The whole of a file, or "" when there is none; false when something else is there or it cannot
// be read.
bool readWhole(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes,
               std::string& error) {
  bytes.clear();
  std::string why;
  const int fd = openOwnFile(file.string(), O_RDONLY, why);
  if (fd < 0) {
    if (why == "no such file") return true;
    error = "cannot read " + file.string() + ": " + why;
    return false;
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  bool ok = size >= 0 && static_cast<uint64_t>(size) <= maxBytes && ::lseek(fd, 0, SEEK_SET) == 0;
  if (!ok) error = "cannot read " + file.string() + ": larger than any the game writes";
  if (ok) bytes.resize(static_cast<size_t>(size));
  for (size_t got = 0; ok && got < bytes.size();) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      bytes.resize(got);  // shorter than it was a moment ago
      if (!ok) error = "cannot read " + file.string() + ": " + std::strerror(errno);
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

// The one integer a statement gives (a pragma's); false when it gives none.
bool queryInt(sqlite3* db, const char* sql, sqlite3_int64& value) {
  sqlite3_stmt* stmt = nullptr;
  const bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
                  sqlite3_step(stmt) == SQLITE_ROW;
  if (ok) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return ok;
}

// Puts the file's bytes on the disk before it is renamed into place.
bool syncFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fdatasync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

// --- Opening and closing -------------------------------------------------------------------------

SqliteStore::SqliteStore(const std::filesystem::path& file, WarningSink warn)
    : warn_(std::move(warn)) {
  setFile(file);
  try {
    openConnection();
    checkFile(db_);
    loadRows(db_);
    prepareForUse();
  } catch (...) {
    close();
    throw;
  }
}

SqliteStore::SqliteStore(Unsaved, const std::filesystem::path& file, WarningSink warn)
    : warn_(std::move(warn)) {
  setFile(file);
  sqlite3* image = nullptr;
  try {
    openImage(image);
    if (image) {
      checkFile(image);
      loadRows(image);
    }
  } catch (...) {
    sqlite3_close(image);
    throw;
  }
  sqlite3_close(image);
}

std::unique_ptr<SqliteStore> SqliteStore::readWithoutSaving(const std::filesystem::path& file,
                                                            WarningSink warn) {
  return std::unique_ptr<SqliteStore>(new SqliteStore(Unsaved{}, file, std::move(warn)));
}

SqliteStore::~SqliteStore() {
  try {
    commit();
    if (map_.hasChanges()) warn("closing with settings that could not be saved; they are lost");
  } catch (...) {
    // A warning sink that throws must not take the exit down with it.
  }
  close();
}

void SqliteStore::close() {
  sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  sqlite3_finalize(seal_);
  seal_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteStore::setFile(const std::filesystem::path& file) {
  std::error_code ec;
  // Absolute, so the name can never be read as a "file:" URI or depend on a later chdir.
  file_ = std::filesystem::absolute(file, ec);
  if (ec) file_ = file;
}

void SqliteStore::warn(const std::string& message) const {
  std::string line = file_.string() + ": " + message;
  if (warn_) {
    warn_(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void SqliteStore::fail(const std::string& what) const {
  fail(StoreError::Kind::Unwritable, what);
}

void SqliteStore::fail(StoreError::Kind kind, const std::string& what) const {
  throw StoreError(kind, file_.string() + ": " + what);
}

void SqliteStore::failQuery(sqlite3* db, int rc, const std::string& doing) const {
  const StoreError::Kind kind = kindOf(rc);
  if (kind == StoreError::Kind::InUse) fail(kind, kInUse);
  if ((rc & 0xff) == SQLITE_NOTADB)
    fail(kind, "not a settings file (it is not an SQLite database)");
  if (kind == StoreError::Kind::Unwritable)
    fail(kind, std::string("cannot be written (") + sqlite3_errmsg(db) + ")");
  fail(kind, "cannot " + doing + ": " + sqlite3_errmsg(db));
}

// --- Reaching the file ---------------------------------------------------------------------------

void SqliteStore::openConnection() {
  std::error_code ec;
  const std::filesystem::path dir = file_.parent_path();
  if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) fail("cannot create the save directory: " + ec.message());
  }
  // Only a regular file is the game's save: a link would be written through (a dangling one
  // would make a file wherever it points), a pipe would wait for ever.
  if (const std::string what = notAnOwnFile(file_.string()); !what.empty())
    fail(StoreError::Kind::Damaged, "is " + what + " the game wrote");
  noteWhatIsFound();
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  // SQLite also opens the save's name with "-journal" added (the longest of its files' names),
  // and a name past mxPathname fails with its generic "unable to open database file".
  const size_t suffix = std::string_view("-journal").size();
  if (vfs && file_.string().size() + suffix > static_cast<size_t>(vfs->mxPathname)) {
    fail("cannot be opened: its path is " + std::to_string(file_.string().size()) +
         " bytes long, and SQLite opens save paths of up to " +
         std::to_string(vfs->mxPathname - suffix) + " (choose a save folder with a shorter path)");
  }
  // No SQLITE_OPEN_URI: the path is a plain file name whatever characters it holds.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    fail(std::string("cannot open: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
  }
  // SQLite opens a file it may not write read-only without a word.
  if (sqlite3_db_readonly(db_, "main") == 1) fail("cannot be written (a read-only file)");
  // A file another program holds for a moment (a backup reading it) is waited for briefly; one
  // still held after that is in use.
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // Hold the file's lock from the first access until close (see the header).
  if (sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    fail(std::string("cannot open: ") + sqlite3_errmsg(db_));
  }
}

// The file as a database in memory: its bytes with the pages of a write-ahead log left beside
// it put in place, as replay would. `db` stays null when there is no file (or it is empty).
void SqliteStore::openImage(sqlite3*& db) {
  if (const std::string what = notAnOwnFile(file_.string()); !what.empty())
    fail(StoreError::Kind::Damaged, "is " + what + " the game wrote");
  std::string image, log, error;
  if (!readWhole(file_, kLargestSaveBytes, image, error)) fail(StoreError::Kind::Damaged, error);
  // A log that cannot be used (not a file, too large) is left out, as when it is moved aside.
  if (!readWhole(file_.string() + "-wal", kLargestLogBytes, log, error)) {
    warn(error + "; the save is read without it");
    log.clear();
  }
  bytesFound_ = image.size();
  logFound_ = !log.empty();
  applyWriteAheadLog(log, scanWriteAheadLog(log), image);
  if (image.empty()) return;
  // A database in memory keeps no write-ahead log: the header says "rollback journal" instead.
  if (image.size() >= 20 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    fail("cannot read: out of memory");
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
  if (!bytes) fail("cannot read: out of memory");
  std::memcpy(bytes, image.data(), image.size());
  const auto size = static_cast<sqlite3_int64>(image.size());
  const int rc = sqlite3_deserialize(db, "main", bytes, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) failQuery(db, rc, "read");
}

// --- Ready to write ------------------------------------------------------------------------------

bool SqliteStore::execute(const char* sql, std::string& error, int* rc) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc) *rc = result;
  if (result == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Switches to the write-ahead log, takes the exclusive lock and makes sure the table exists and
// the file is of this format, sealed. A file that cannot take this write cannot be written.
void SqliteStore::prepareForUse() {
  // The log stays short: on a small disk it never takes the room the save needs.
  sqlite3_wal_hook(db_, checkpointWhenLong, nullptr);
  std::string error;
  int rc = SQLITE_OK;
  const std::string header = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kFormatVersion);
  bool ok = execute("PRAGMA journal_mode = WAL", error, &rc) &&
            execute("PRAGMA synchronous = FULL", error, &rc) &&
            execute("BEGIN EXCLUSIVE", error, &rc) && execute(kCreateTable, error, &rc) &&
            execute(header.c_str(), error, &rc);
  if (ok) {
    ok = format_ >= kFirstSealedFormat || writeSeal();
    if (!ok) {
      error = sqlite3_errmsg(db_);
      rc = sqlite3_errcode(db_);
    }
  }
  if (ok) ok = execute("COMMIT", error, &rc);
  // Every page of the save in the file from the start (a fresh save's are in the log only):
  // emptying the log later never needs the file to grow, so it works on a full disk too.
  if (ok && !wholeOnDisk())
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (!ok) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Another program holding the file past the busy wait: in use, not unwritable.
    if (kindOf(rc) == StoreError::Kind::InUse) fail(StoreError::Kind::InUse, kInUse);
    fail("cannot be written (" + error + ")");
  }
}

bool SqliteStore::wholeOnDisk() {
  // Two plain pragmas: the same two read as tables in one query cost more than the rest of the
  // check.
  sqlite3_int64 pages = 0, pageSize = 0;
  if (!queryInt(db_, "PRAGMA page_count", pages) || !queryInt(db_, "PRAGMA page_size", pageSize))
    return false;
  const sqlite3_int64 bytes = pages * pageSize;
  std::error_code ec;
  const auto onDisk = std::filesystem::file_size(file_, ec);
  return !ec && bytes > 0 && onDisk >= static_cast<uintmax_t>(bytes);
}

// The statements of the commits are prepared at the first commit that writes: a game that opens
// its save and changes nothing before its first frame does not wait for them.
bool SqliteStore::prepared(sqlite3_stmt*& stmt, const char* sql) {
  return stmt ||
         sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
}

bool SqliteStore::writeSeal() {
  if (!prepared(seal_, kUpsertSeal)) return false;
  sqlite3_bind_int64(seal_, 1, sealOf(map_));
  const bool ok = sqlite3_step(seal_) == SQLITE_DONE;
  sqlite3_reset(seal_);
  return ok;
}

// --- The file as kept ----------------------------------------------------------------------------

bool SqliteStore::dropUnusableRows(std::string& error) {
  if (!db_) {
    error = "the save cannot be written";
    return false;
  }
  if (!execute(kDeleteUnusable, error)) return false;
  unusableRows_ = 0;
  return true;
}

bool SqliteStore::copyTo(const std::filesystem::path& copy, std::string& error) {
  if (!db_) {
    error = "the save is not open for writing";
    return false;
  }
  const std::filesystem::path partial = copy.string() + ".partial";
  std::error_code ec;
  std::filesystem::remove(partial, ec);
  sqlite3* out = nullptr;
  int rc =
      sqlite3_open_v2(partial.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The copy is written once and synced once, below: no journal, no syncs of SQLite's own.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(out, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                      nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", db_, "main");
    if (backup) sqlite3_backup_step(backup, -1);
    rc = backup ? sqlite3_backup_finish(backup) : sqlite3_errcode(out);
  }
  if (rc != SQLITE_OK) error = out ? sqlite3_errmsg(out) : "out of memory";
  if (sqlite3_close(out) != SQLITE_OK && rc == SQLITE_OK) {
    rc = SQLITE_ERROR;
    error = "cannot close the copy";
  }
  if (rc == SQLITE_OK && !syncFile(partial)) {
    rc = SQLITE_IOERR;
    error = std::string("cannot sync the copy: ") + std::strerror(errno);
  }
  if (rc == SQLITE_OK) std::filesystem::rename(partial, copy, ec);
  if (rc == SQLITE_OK && ec) error = ec.message();
  if (rc == SQLITE_OK && !ec) return true;
  std::filesystem::remove(partial, ec);
  return false;
}

// --- Commits -------------------------------------------------------------------------------------

int SqliteStore::writeChanges(std::string& error) {
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !prepared(upsert_, kUpsert)) rc = sqlite3_errcode(db_);
  if (rc == SQLITE_OK) {
    map_.forEachChanged([&](const std::string& key, const SettingValue& value) {
      sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (value.isString) {
        sqlite3_bind_text64(upsert_, 2, value.text.data(), value.text.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
      } else {
        sqlite3_bind_int(upsert_, 2, value.number);
      }
      const int step = sqlite3_step(upsert_);
      rc = step == SQLITE_DONE ? SQLITE_OK : step;
      sqlite3_reset(upsert_);
      return rc == SQLITE_OK;
    });
  }
  if (rc == SQLITE_OK && !writeSeal()) rc = sqlite3_errcode(db_);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (upsert_) sqlite3_clear_bindings(upsert_);  // the bound texts point into map_
  return rc;
}

void SqliteStore::commit() {
  if (!map_.hasChanges()) return;
  if (!db_) {
    map_.markSaved();  // a save that cannot be written: the changes live in memory only
    return;
  }
  std::string error;
  int rc = writeChanges(error);
  if ((rc & 0xff) == SQLITE_FULL) {
    // The log may hold the room the save needs: put its pages into the save, empty it, again.
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    rc = writeChanges(error);
  }
  if (rc != SQLITE_OK) {
    if (failedCommits_++ == 0) {
      warn("settings not saved (" + error +
           "); they are kept in memory and saving is retried every frame");
    }
    return;
  }
  if (failedCommits_ > 0) {
    warn("settings saved again after " + std::to_string(failedCommits_) + " failed attempts");
  }
  failedCommits_ = 0;
  map_.markSaved();
  empty_ = false;
  notifyCommitted();
}

}  // namespace sb
