#pragma once
// TempDir: a fresh, empty directory for one test, removed with everything in it afterwards; and
// one such directory for the whole test process.

#include <filesystem>
#include <string>

namespace sbtest {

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

// A directory of this test process's own, for files no test reads back (made at the first call).
const std::filesystem::path& processTempDir();

// The whole content of a file ("" when it does not exist).
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);
}  // namespace sbtest
