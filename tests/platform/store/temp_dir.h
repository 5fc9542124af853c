#pragma once
// TempDir: a fresh, empty directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

namespace sb::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole content of a file ("" when it does not exist).
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);
// Runs SQL on a settings file through a connection of its own (no store may hold it); "" when it
// ran, else SQLite's message.
std::string runSql(const std::filesystem::path& file, const std::string& sql);

}  // namespace sb::test
