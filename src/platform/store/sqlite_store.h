#pragma once
// SqliteStore: the settings kept in one SQLite file in the save directory.
//
// Opening reads every row into a SettingsMap, so reads never touch the file. commit() writes the
// keys changed since the last commit in one transaction (write-ahead log, synced), so a write is on
// disk once the frame that made it has ended, even if the game is killed right after. The file is
// locked for as long as the store is open: a second copy of the game on the same save directory
// is refused at open instead of silently overwriting the first one's progress.
//
// Failures: opening throws StoreError with a message naming the file (not a settings file, written
// by a newer version, in use, cannot be created); the file is left as it was. Once open, the store
// never fails towards the game: a commit that cannot write keeps the changes in memory, reports a
// warning and tries again at the next commit. Rows it cannot read (a value that is neither a 32-bit
// integer nor text) are reported and left untouched on disk. Main thread only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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

  // Opens `file`, creating it and its directories when missing. Throws StoreError.
  explicit SqliteStore(const std::filesystem::path& file, WarningSink warn = {});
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

 private:
  void openConnection();
  void checkOwnership();
  void prepareForUse();
  void loadRows();
  bool writeChanges(std::string& error);
  void warn(const std::string& message) const;
  [[noreturn]] void fail(const std::string& what) const;
  [[noreturn]] void fail(StoreError::Kind kind, const std::string& what) const;
  void close();

  std::filesystem::path file_;
  WarningSink warn_;
  SettingsMap map_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;  // owned; finalised by close()
  int failedCommits_ = 0;           // in a row; reported on the first and on recovery
};

}  // namespace sb
