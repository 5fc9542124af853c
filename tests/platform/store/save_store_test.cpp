// The game's save: whatever is found in the save directory, the game starts, and an old save is
// never overwritten.

#include "platform/store/save_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "temp_dir.h"

namespace sb {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

std::vector<std::filesystem::path> brokenCopies(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("save.db.broken-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

struct DamageCase {
  const char* name;
  std::function<void(const std::filesystem::path& file)> damage;
};

class DamagedSave : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSave, IsKeptAsideAndTheGameStartsFresh) {
  TempDir dir;
  const auto file = dir / "save.db";
  {
    SqliteStore good(file);
    good.setInt("TotalEarning", 300);
    good.commit();
  }
  GetParam().damage(file);
  const bool wasDirectory = std::filesystem::is_directory(file);
  const std::string before = wasDirectory ? "" : readFile(file);

  std::vector<std::string> lines;
  auto store = openSaveStore(dir.path(), [&](const std::string& l) { lines.push_back(l); });
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("TotalEarning"), 0) << "a damaged save must not be half-read";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("starting fresh"), std::string::npos) << lines[0];

  const auto kept = brokenCopies(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(lines[0].find(kept[0].filename().string()), std::string::npos);
  if (wasDirectory)
    EXPECT_TRUE(std::filesystem::is_directory(kept[0]));
  else
    EXPECT_EQ(readFile(kept[0]), before) << "the damaged save was changed";

  // The fresh save works and lasts.
  store->setInt("TotalEarning", 100);
  store->commit();
  store.reset();
  SqliteStore again(file);
  EXPECT_EQ(again.getInt("TotalEarning"), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSave,
    ::testing::Values(
        DamageCase{"Truncated", [](const auto& f) { std::filesystem::resize_file(f, 100); }},
        DamageCase{"ZeroFilled", [](const auto& f) { writeFile(f, std::string(8192, '\0')); }},
        DamageCase{"RandomBytes",
                   [](const auto& f) {
                     std::string junk;
                     uint32_t x = 12345;
                     for (int i = 0; i < 5000; ++i) {
                       x = x * 1103515245u + 12345u;
                       junk.push_back(static_cast<char>(x >> 16));
                     }
                     writeFile(f, junk);
                   }},
        DamageCase{"DirectoryInItsPlace",
                   [](const auto& f) {
                     std::filesystem::remove(f);
                     std::filesystem::create_directory(f);
                     writeFile(f / "inside.txt", "keep me");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveStore, NoSaveIsAFreshInstallWithoutComplaint) {
  TempDir dir;
  std::vector<std::string> lines;
  auto store = openSaveStore(dir / "new", [&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(store->getString("GameOver"), "");
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "new" / "save.db"));
}

TEST(SaveStore, UnwritableDirectoryPlaysWithoutSaving) {
  if (geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
  TempDir dir;
  std::filesystem::create_directory(dir / "ro");
  std::filesystem::permissions(
      dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::vector<std::string> lines;
  auto store = openSaveStore(dir / "ro", [&](const std::string& l) { lines.push_back(l); });
  ASSERT_NE(store, nullptr);
  store->setInt("Train", 2);
  EXPECT_EQ(store->getInt("Train"), 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("playing without saving"), std::string::npos);
  std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
}

TEST(SaveStore, UnwritableBecauseAFileBlocksTheDirectory) {
  // Works as root too: a plain file where the save directory should be.
  TempDir dir;
  writeFile(dir / "blocked", "not a directory");
  std::vector<std::string> lines;
  auto store = openSaveStore(dir / "blocked", [&](const std::string& l) { lines.push_back(l); });
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(readFile(dir / "blocked"), "not a directory");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("playing without saving"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace sb
