#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <system_error>

#include "platform/store/store_error.h"

// The file: one table, settings(key, value), WITHOUT ROWID. `value` has no declared type, so
// SQLite keeps each value exactly as written (an integer stays an integer, the text "12" stays
// text) and the row's own type tells integer keys from string keys. The header's application id
// marks the file as ours and user_version numbers the format, so a foreign database or a file from
// a newer game is refused rather than changed.

namespace sb {

namespace {

constexpr int32_t kApplicationId = 0x5377426B;  // "SwBk"
constexpr int kFormatVersion = 1;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
const char* const kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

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

bool fitsInt32(sqlite3_int64 v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, WarningSink warn)
    : warn_(std::move(warn)) {
  std::error_code ec;
  // Absolute, so the name can never be read as a "file:" URI or depend on a later chdir.
  file_ = std::filesystem::absolute(file, ec);
  if (ec) file_ = file;
  try {
    openConnection();
    checkOwnership();
    prepareForUse();
    loadRows();
  } catch (...) {
    close();
    throw;
  }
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
  sqlite3_close(db_);
  db_ = nullptr;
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

void SqliteStore::openConnection() {
  std::error_code ec;
  const std::filesystem::path dir = file_.parent_path();
  if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) fail("cannot create the save directory: " + ec.message());
  }
  if (std::filesystem::exists(file_, ec) && !std::filesystem::is_regular_file(file_, ec)) {
    fail(StoreError::Kind::Damaged, "is not a regular file");
  }
  // No SQLITE_OPEN_URI: the path is a plain file name whatever characters it holds.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    fail(std::string("cannot open: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
  }
  // Hold the file's lock from the first access until close (see the header).
  if (sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    fail(std::string("cannot open: ") + sqlite3_errmsg(db_));
  }
}

// Reads the header fields and the schema size, failing with a message that says what is wrong.
void SqliteStore::checkOwnership() {
  auto readInt = [this](const char* sql) -> sqlite3_int64 {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const sqlite3_int64 value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW) return value;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
      fail(StoreError::Kind::InUse,
           "in use by another running copy of the game (choose another --save-dir)");
    }
    if (rc == SQLITE_NOTADB)
      fail(StoreError::Kind::Damaged, "not a settings file (it is not an SQLite database)");
    fail(StoreError::Kind::Damaged, std::string("cannot read: ") + sqlite3_errmsg(db_));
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
}

// Switches to the write-ahead log, takes the exclusive lock and makes sure the table exists.
void SqliteStore::prepareForUse() {
  auto exec = [this](const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
    std::string what = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    fail("cannot prepare: " + what);
  };
  exec("PRAGMA journal_mode = WAL");
  exec("PRAGMA synchronous = FULL");
  exec("BEGIN EXCLUSIVE");
  exec(kCreateTable);
  exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  exec("PRAGMA user_version = " + std::to_string(kFormatVersion));
  exec("COMMIT");
  if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) !=
      SQLITE_OK) {
    fail(std::string("cannot prepare: ") + sqlite3_errmsg(db_));
  }
}

// Rows it cannot use are reported and left on disk: only keys the game writes are ever rewritten.
void SqliteStore::loadRows() {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string_view key = columnText(stmt, 0);
    const int type = sqlite3_column_type(stmt, 1);
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
      warn("ignoring a setting whose name is not text");
    } else if (type == SQLITE_TEXT) {
      map_.loadString(key, columnText(stmt, 1));
    } else if (type == SQLITE_INTEGER && fitsInt32(sqlite3_column_int64(stmt, 1))) {
      map_.loadInt(key, static_cast<int32_t>(sqlite3_column_int64(stmt, 1)));
    } else {
      warn("ignoring setting \"" + std::string(key) + "\": it holds " + describeType(type));
    }
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    fail(StoreError::Kind::Damaged,
         std::string("cannot read the settings: ") + sqlite3_errmsg(db_));
}

bool SqliteStore::writeChanges(std::string& error) {
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) {
    map_.forEachChanged([&](const std::string& key, const SettingValue& value) {
      sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (value.isString) {
        sqlite3_bind_text64(upsert_, 2, value.text.data(), value.text.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
      } else {
        sqlite3_bind_int(upsert_, 2, value.number);
      }
      ok = sqlite3_step(upsert_) == SQLITE_DONE;
      sqlite3_reset(upsert_);
      return ok;
    });
  }
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_clear_bindings(upsert_);  // the bound texts point into map_
  return ok;
}

void SqliteStore::commit() {
  if (!db_ || !map_.hasChanges()) return;
  std::string error;
  if (!writeChanges(error)) {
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
}

}  // namespace sb
