/*
 * Gives the store tests a scratch directory that lives as long as its TempDir object, whole-file
 * reads and writes in binary mode so that contents compare byte for byte, and a way to change a
 * database through a separate SQLite connection, closed before runSql returns.
 */
#include "temp_dir.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sb::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sb_store_XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give back write permission a test may have taken away, so everything can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

std::string runSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    // A failed open can still leave a handle that has to be closed.
    sqlite3_close(db);
    return "cannot open " + file.string();
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = rc == SQLITE_OK ? "" : error ? error : "failed";
  sqlite3_free(error);
  sqlite3_close(db);
  return message;
}

}  // namespace sb::test
