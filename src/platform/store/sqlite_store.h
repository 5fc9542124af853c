#pragma once
// SqliteStore: the settings kept in one SQLite file in the save directory.
//
// Opening reads every row into a SettingsMap, so reads never touch the file. commit() writes the
// keys changed since the last commit in one transaction (write-ahead log, synced), so a write is on
// disk once the frame that made it has ended, even if the game is killed right after. The file is
// locked for as long as the store is open: a second copy of the game on the same save directory
// is refused at open instead of silently overwriting the first one's progress.
//
// Opening checks the file before anything is read from it: it must be ours (application id,
// format), pass SQLite's integrity check, hold exactly the settings table, and its settings must
// match the seal written with them (a sum over every setting, rewritten in each commit's
// transaction), so that a value changed on disk by a flipped bit is found, not played with.
//
// Failures: opening throws StoreError with a message naming the file and its kind (damaged,
// newer, in use, cannot be written); the file is left as it was. A file that can be read but not
// written (read-only, in a read-only folder, on a full disk) is opened by readWithoutSaving()
// instead. Once open, the store never fails towards the game: a commit that cannot write keeps
// the changes in memory, reports a warning and tries again at the next commit. Rows that pass the
// checks but cannot be what the game wrote (a name that is not text, a value that is neither a
// 32-bit integer nor text) are reported and skipped; dropUnusableRows() takes them out once the
// caller has kept the file as found. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/settings_map.h"
#include "platform/store/store.h"
#include "platform/store/store_error.h"

struct sqlite3;       // SQLite's connection handle
struct sqlite3_stmt;  // one prepared SQLite statement

namespace sb {

class SqliteStore final : public Store {
 public:
  // Receives one line per problem worth a log entry; the default prints it to stderr.
  using WarningSink = std::function<void(const std::string& message)>;

  // The settings file's name inside a save directory.
  static constexpr const char* kFileName = "save.db";
  // What a save held by another running copy is, after its path.
  static constexpr const char* kInUse =
      "in use by another running copy of the game (choose another --save-dir)";

  // Opens `file` for reading and writing, creating it and its directories when missing. Throws
  // StoreError.
  explicit SqliteStore(const std::filesystem::path& file, WarningSink warn = {});
  // Reads `file`, and a write-ahead log left beside it, from copies in memory, writing nothing:
  // for a save that cannot be written. The store keeps later writes in memory only. Throws
  // StoreError (Damaged, Newer) when the file fails the same checks as at open.
  static std::unique_ptr<SqliteStore> readWithoutSaving(const std::filesystem::path& file,
                                                        WarningSink warn = {});
  // Commits what is left, then closes the file.
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int32_t getInt(std::string_view key) const override { return map_.getInt(key); }
  void setInt(std::string_view key, int32_t value) override { map_.setInt(key, value); }
  const std::string& getString(std::string_view key) const override { return map_.getString(key); }
  void setString(std::string_view key, std::string_view value) override {
    map_.setString(key, value);
  }
  // Writes the changed keys in one transaction; on failure keeps them for the next call.
  void commit() override;

  const std::filesystem::path& file() const { return file_; }
  // False for a store from readWithoutSaving().
  bool saving() const { return db_ != nullptr; }
  // True when the file held no settings yet (a fresh install).
  bool empty() const { return empty_; }
  // How many rows were reported and skipped at open.
  size_t unusableRows() const { return unusableRows_; }
  // Deletes the skipped rows from the file; false with the reason.
  bool dropUnusableRows(std::string& error);
  // Writes a copy of the save as it is on disk to `copy`, through a file beside it that is then
  // renamed over it (SQLite's backup interface); false with the reason.
  bool copyTo(const std::filesystem::path& copy, std::string& error);

 private:
  struct Unsaved {};
  SqliteStore(Unsaved, const std::filesystem::path& file, WarningSink warn);

  void setFile(const std::filesystem::path& file);
  void openConnection();
  void openImage(sqlite3*& db);
  void checkFile(sqlite3* db);
  void checkOwnership(sqlite3* db);
  void checkWholePages(sqlite3* db);
  void noteWhatIsFound();
  void checkIntegrity(sqlite3* db);
  void loadRows(sqlite3* db);
  void prepareForUse();
  int writeChanges(std::string& error);
  bool prepared(sqlite3_stmt*& stmt, const char* sql);
  bool writeSeal();
  bool wholeOnDisk();
  bool execute(const char* sql, std::string& error, int* rc = nullptr);
  void warn(const std::string& message) const;
  [[noreturn]] void fail(const std::string& what) const;
  [[noreturn]] void fail(StoreError::Kind kind, const std::string& what) const;
  [[noreturn]] void failQuery(sqlite3* db, int rc, const std::string& doing) const;
  void close();

  std::filesystem::path file_;
  WarningSink warn_;
  SettingsMap map_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;  // owned, prepared at the first commit; finalised by close()
  sqlite3_stmt* seal_ = nullptr;    // owned, prepared with the first seal; finalised by close()
  int format_ = 0;                  // of the file as found (0: fresh)
  uintmax_t bytesFound_ = 0;        // the file's size before it was opened
  bool logFound_ = false;           // a write-ahead log was beside it
  bool empty_ = true;
  bool sealFound_ = false;
  int64_t storedSeal_ = 0;
  size_t unusableRows_ = 0;
  int failedCommits_ = 0;  // in a row; reported on the first and on recovery
};

}  // namespace sb
