// The checks a save file passes before anything read from it is trusted: its size in whole
// pages, ownership (application id, format), SQLite's integrity check and the one table, and the
// seal over the settings its rows hold. Each fails with StoreError naming what is wrong.

#include "platform/store/save_file_checks.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_error.h"

namespace sb {

namespace {

constexpr char kSealKey[] = "seal";
// The table as the store creates it, as SQLite keeps it in sqlite_master (without the IF NOT
// EXISTS).
const char* const kStoredSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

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

}  // namespace

int64_t sealOf(const SettingsMap& map) {
  uint64_t sum = 0;
  map.forEach([&sum](const std::string& key, const SettingValue& value) {
    sum += settingHash(key, value);
  });
  return static_cast<int64_t>(sum);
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

}  // namespace sb
