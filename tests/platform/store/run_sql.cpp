/*
 * Opens the database, runs the SQL and closes it again, turning a failure at either step into
 * text.
 */
#include "run_sql.h"

#include <sqlite3.h>

namespace sbtest {

std::string runSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + file.string();
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copied into a string before SQLite's buffer is freed.
  const std::string message = rc == SQLITE_OK ? "" : error ? error : "failed";
  sqlite3_free(error);
  sqlite3_close(db);
  return message;
}

}  // namespace sbtest
