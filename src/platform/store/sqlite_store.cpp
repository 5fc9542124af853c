#include "platform/store/sqlite_store.h"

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
#include "platform/store/store_error.h"
#include "platform/store/write_ahead_log.h"

// The file: one table, settings(key, value), WITHOUT ROWID. `value` has no declared type, so
// SQLite keeps each value exactly as written (an integer stays an integer, the text "12" stays
// text) and the row's own type tells integer keys from string keys. The header's application id
// marks the file as ours and user_version numbers the format, so a foreign database or a file from
// a newer game is refused rather than changed.
//
// Format 2 adds the seal: one more row, whose key is the binary data "seal" (every setting's name
// is text, so none can meet it), holding the sum of a hash of every setting. Each commit rewrites
// it in the same transaction; a file whose settings no longer add up to it was changed on disk.
// A format 1 file (no seal) is read row by row and sealed at its first open.

namespace sb {

namespace {

constexpr int32_t kApplicationId = 0x5377426B;  // "SwBk"
constexpr int kFormatVersion = 2;
constexpr int kFirstSealedFormat = 2;
constexpr char kSealKey[] = "seal";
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
// The same as SQLite keeps it in sqlite_master (without the IF NOT EXISTS).
const char* const kStoredSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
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

std::string describeType(int type) {
  switch (type) {
    case SQLITE_FLOAT:
      return "a real number";
    case SQLITE_BLOB:
      return "binary data";
    case SQLITE_NULL:
      return "no value";
    default:
      return "an integer outside the 32-bit range";
  }
}

std::string_view columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

std::string_view columnBlob(sqlite3_stmt* stmt, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return {data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

bool fitsInt32(sqlite3_int64 v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// 64-bit FNV-1a, continued from `h`: the same on every machine and in every build, as a seal
// written by one and checked by another must be.
constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
uint64_t fnv1a(std::string_view bytes, uint64_t h) {
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}
uint64_t fnv1a(uint64_t word, uint64_t h) {
  for (int byte = 0; byte < 8; ++byte) {
    h ^= (word >> (8 * byte)) & 0xff;
    h *= 0x100000001b3ull;
  }
  return h;
}

// One setting's share of the seal: its name, its type and its value, well mixed, so that a sum
// over all of them changes when any one changes.
uint64_t settingHash(std::string_view key, const SettingValue& value) {
  uint64_t h = fnv1a(key, fnv1a(key.size() * 2 + (value.isString ? 1 : 0), kFnvBasis));
  h = value.isString ? fnv1a(value.text, h) : fnv1a(static_cast<uint32_t>(value.number), h);
  h ^= h >> 33;  // the finaliser of splitmix64
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

int64_t sealOf(const SettingsMap& map) {
  uint64_t sum = 0;
  map.forEach([&sum](const std::string& key, const SettingValue& value) {
    sum += settingHash(key, value);
  });
  return static_cast<int64_t>(sum);
}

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

// Puts the file's bytes on the disk before it is renamed into place.
bool syncFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fdatasync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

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

// Before SQLite opens the file (and creates its log): its size, and whether a log is beside it.
void SqliteStore::noteWhatIsFound() {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file_, ec);
  bytesFound_ = ec ? 0 : bytes;
  const auto logBytes = std::filesystem::file_size(file_.string() + "-wal", ec);
  logFound_ = !ec && logBytes > 0;
}

void SqliteStore::checkFile(sqlite3* db) {
  checkOwnership(db);
  if (format_ == 0) return;
  checkWholePages(db);
  checkIntegrity(db);
}

// SQLite reads the missing end of a cut file as zeros, so a file cut inside a page can pass every
// other check. A save closed without a log beside it is always whole pages.
void SqliteStore::checkWholePages(sqlite3* db) {
  if (logFound_) return;  // replaying it may extend the file
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const sqlite3_int64 pageSize = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) failQuery(db, rc, "check");
  if (pageSize > 0 && bytesFound_ % static_cast<uintmax_t>(pageSize) != 0)
    fail(StoreError::Kind::Damaged,
         "damaged (it ends inside a page: " + std::to_string(bytesFound_) + " bytes, pages of " +
             std::to_string(pageSize) + ")");
}

// Reads the header fields and the schema size, failing with a message that says what is wrong.
void SqliteStore::checkOwnership(sqlite3* db) {
  auto readInt = [this, db](const char* sql) -> sqlite3_int64 {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const sqlite3_int64 value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) failQuery(db, rc, "read");
    return value;
  };
  const auto appId = readInt("PRAGMA application_id");
  const auto version = readInt("PRAGMA user_version");
  const auto objects = readInt("SELECT count(*) FROM sqlite_master");
  const bool fresh = appId == 0 && version == 0 && objects == 0;
  if (!fresh && appId != kApplicationId) {
    fail(StoreError::Kind::Damaged,
         "not a settings file of this game (an SQLite database of another program)");
  }
  if (version > kFormatVersion) {
    fail(StoreError::Kind::Newer, "written by a newer version of the game (format " +
                                      std::to_string(version) + ", this one reads up to " +
                                      std::to_string(kFormatVersion) + ")");
  }
  format_ = fresh ? 0 : std::max(1, static_cast<int>(version));
}

// SQLite's own check of every page, then the one table the game writes, exactly as it made it.
void SqliteStore::checkIntegrity(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const std::string verdict = rc == SQLITE_ROW ? std::string(columnText(stmt, 0)) : "";
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) failQuery(db, rc, "check");
  if (verdict != "ok")
    fail(StoreError::Kind::Damaged, "damaged (SQLite's integrity check: " + verdict + ")");

  rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &stmt, nullptr);
  int tables = 0;
  bool expected = true;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++tables;
    expected = expected && columnText(stmt, 0) == "table" && columnText(stmt, 1) == "settings" &&
               columnText(stmt, 2) == kStoredSchema;
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) failQuery(db, rc, "check");
  if (tables != 1 || !expected)
    fail(StoreError::Kind::Damaged, "damaged (its table is not the one the game writes)");
}

// Rows it cannot use are reported and skipped. The seal, when the format has one, must match.
void SqliteStore::loadRows(sqlite3* db) {
  if (format_ == 0) return;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const int keyType = sqlite3_column_type(stmt, 0);
    const std::string_view key = columnText(stmt, 0);
    const int type = sqlite3_column_type(stmt, 1);
    rc = SQLITE_OK;
    if (keyType == SQLITE_BLOB && columnBlob(stmt, 0) == kSealKey && type == SQLITE_INTEGER) {
      sealFound_ = true;
      storedSeal_ = sqlite3_column_int64(stmt, 1);
      continue;
    }
    empty_ = false;
    if (keyType != SQLITE_TEXT) {
      warn("ignoring a setting whose name is not text");
      ++unusableRows_;
    } else if (type == SQLITE_TEXT) {
      map_.loadString(key, columnText(stmt, 1));
    } else if (type == SQLITE_INTEGER && fitsInt32(sqlite3_column_int64(stmt, 1))) {
      map_.loadInt(key, static_cast<int32_t>(sqlite3_column_int64(stmt, 1)));
    } else {
      warn("ignoring setting \"" + std::string(key) + "\": it holds " + describeType(type));
      ++unusableRows_;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) failQuery(db, rc, "read the settings");
  if (format_ < kFirstSealedFormat) return;
  if (!sealFound_) fail(StoreError::Kind::Damaged, "damaged (the seal of its settings is gone)");
  if (storedSeal_ != sealOf(map_))
    fail(StoreError::Kind::Damaged,
         "damaged (its settings do not match their seal: a value changed on disk)");
}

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
    ok = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v3(db_, kUpsertSeal, -1, SQLITE_PREPARE_PERSISTENT, &seal_, nullptr) ==
             SQLITE_OK &&
         (format_ >= kFirstSealedFormat || writeSeal());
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
  sqlite3_stmt* stmt = nullptr;
  sqlite3_int64 bytes = 0;
  if (sqlite3_prepare_v2(db_,
                         "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
                         -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    bytes = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  std::error_code ec;
  const auto onDisk = std::filesystem::file_size(file_, ec);
  return !ec && bytes > 0 && onDisk >= static_cast<uintmax_t>(bytes);
}

bool SqliteStore::writeSeal() {
  sqlite3_bind_int64(seal_, 1, sealOf(map_));
  const bool ok = sqlite3_step(seal_) == SQLITE_DONE;
  sqlite3_reset(seal_);
  return ok;
}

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

int SqliteStore::writeChanges(std::string& error) {
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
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
  sqlite3_clear_bindings(upsert_);  // the bound texts point into map_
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
