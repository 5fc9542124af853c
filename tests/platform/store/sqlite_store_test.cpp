// SqliteStore on disk: what survives a crash, which files it refuses and leaves alone, how it
// treats rows it cannot read, a second copy of the game, and a disk that stops taking writes.

#include "platform/store/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/store/store_error.h"
#include "run_sql.h"
#include "temp_dir.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

void rawExec(const std::filesystem::path& file, const std::string& sql) {
  ASSERT_EQ(sbtest::runSql(file, sql), "");
}

// The number of rows for which `where` holds.
int rawCount(const std::filesystem::path& file, const std::string& where) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  int count = -1;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, ("SELECT count(*) FROM settings WHERE " + where).c_str(), -1, &stmt,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    count = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

std::string openError(const std::filesystem::path& file) {
  try {
    SqliteStore store(file);
  } catch (const StoreError& e) {
    return e.what();
  }
  return "(opened)";
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_ / SqliteStore::kFileName; }
  SqliteStore::WarningSink collect() {
    return [this](const std::string& line) { warnings_.push_back(line); };
  }

  sbtest::TempDir dir_;
  std::vector<std::string> warnings_;
};

// commit() is what puts a write on disk: a game killed right after the frame keeps it. The child
// process leaves with _exit, so no destructor gets a chance to save anything.
TEST_F(SqliteStoreTest, CommittedWriteSurvivesAKilledProcess) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    SqliteStore store(file());
    store.setInt("UnlockedCityLevel", 4);
    store.setString("GameOver", "LevelComplete");
    store.commit();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  SqliteStore store(file());
  EXPECT_EQ(store.getInt("UnlockedCityLevel"), 4);
  EXPECT_EQ(store.getString("GameOver"), "LevelComplete");
}

TEST_F(SqliteStoreTest, ClosingSavesWhatWasNotCommitted) {
  {
    SqliteStore store(file());
    store.setInt("Skip", 1);
  }
  EXPECT_EQ(SqliteStore(file()).getInt("Skip"), 1);
}

TEST_F(SqliteStoreTest, CreatesMissingSaveDirectories) {
  const auto nested = dir_ / "a" / "b" / SqliteStore::kFileName;
  {
    SqliteStore store(nested);
    store.setInt("Train", 2);
  }
  EXPECT_EQ(SqliteStore(nested).getInt("Train"), 2);
}

struct RefusalCase {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path& dir)> prepare;
  const char* expectMessage;
};

// Each refused file is named in the message and left byte for byte as it was.
TEST_F(SqliteStoreTest, RefusesFilesThatAreNotItsOwnAndLeavesThemAlone) {
  const std::vector<RefusalCase> cases = {
      {"a text file",
       [](const std::filesystem::path& dir) {
         sbtest::writeFile(dir / "settings.sqlite", "Sound=2\nMusic=1\n");
         return dir / "settings.sqlite";
       },
       "not an SQLite database"},
      {"another program's database",
       [](const std::filesystem::path& dir) {
         rawExec(dir / "other.db",
                 "CREATE TABLE scores(name, points); INSERT INTO scores "
                 "VALUES('a', 1);");
         return dir / "other.db";
       },
       "another program"},
      {"written by a newer version",
       [](const std::filesystem::path& dir) {
         { SqliteStore(dir / "settings.sqlite").setInt("Train", 1); }
         rawExec(dir / "settings.sqlite", "PRAGMA user_version = 3");
         return dir / "settings.sqlite";
       },
       "newer version of the game (format 3"},
      {"a directory",
       [](const std::filesystem::path& dir) {
         std::filesystem::create_directory(dir / "settings.sqlite");
         return dir / "settings.sqlite";
       },
       "is a folder, not a file"},
      {"a save directory that is a file",
       [](const std::filesystem::path& dir) {
         sbtest::writeFile(dir / "save", "x");
         return dir / "save" / "settings.sqlite";
       },
       "cannot create the save directory"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    sbtest::TempDir dir;
    const auto target = c.prepare(dir.path());
    const std::string before = sbtest::readFile(target);
    const std::string message = openError(target);
    EXPECT_THAT(message, HasSubstr(c.expectMessage));
    EXPECT_THAT(message, HasSubstr(target.string()));
    EXPECT_EQ(sbtest::readFile(target), before);
    EXPECT_FALSE(std::filesystem::exists(target.string() + "-wal"));
  }
}

TEST_F(SqliteStoreTest, OpensAnEmptyFileAsAFreshInstall) {
  sbtest::writeFile(file(), "");
  {
    SqliteStore store(file());
    EXPECT_EQ(store.getInt("TotalEarning"), 0);
    store.setInt("TotalEarning", 100);
  }
  EXPECT_EQ(SqliteStore(file()).getInt("TotalEarning"), 100);
}

// Values the game cannot have written (edited by hand, say) are reported and read as never
// written; they stay in the file until dropUnusableRows() takes them out.
TEST_F(SqliteStoreTest, ReportsUnusableRowsSkipsThemAndDropsThemOnRequest) {
  { SqliteStore(file()).setInt("Train", 2); }
  rawExec(file(),
          "INSERT INTO settings VALUES('TotalEarning', 2.5), ('Skip', x'01'), "
          "('level', 4294967296), ('Music', NULL), (x'00', 1);");
  {
    SqliteStore store(file(), collect());
    EXPECT_EQ(store.getInt("Train"), 2);
    for (const char* key : {"TotalEarning", "Skip", "level", "Music"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(store.getInt(key), 0);
      EXPECT_EQ(store.getString(key), "");
    }
    ASSERT_EQ(warnings_.size(), 5u);
    std::string all;
    for (const auto& w : warnings_) all += w + "\n";
    EXPECT_THAT(all, HasSubstr("\"TotalEarning\": it holds a real number"));
    EXPECT_THAT(all, HasSubstr("\"Skip\": it holds binary data"));
    EXPECT_THAT(all, HasSubstr("\"level\": it holds an integer outside the 32-bit range"));
    EXPECT_THAT(all, HasSubstr("\"Music\": it holds no value"));
    EXPECT_THAT(all, HasSubstr("a setting whose name is not text"));
    EXPECT_EQ(store.unusableRows(), 5u);
  }
  EXPECT_EQ(rawCount(file(), "key = 'TotalEarning' AND value = 2.5"), 1);
  {
    SqliteStore store(file(), collect());
    std::string error;
    ASSERT_TRUE(store.dropUnusableRows(error)) << error;
    store.setInt("Skip", 1);
  }
  warnings_.clear();
  {
    SqliteStore again(file(), collect());
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(again.getInt("Skip"), 1);
    EXPECT_EQ(again.getInt("Train"), 2);
  }
  EXPECT_EQ(rawCount(file(), "typeof(value) NOT IN ('integer', 'text')"), 0);
}

// A second copy of the game on the same save directory would overwrite the first one's progress
// with its own stale copy; it is refused while the first is running.
TEST_F(SqliteStoreTest, SecondCopyOnTheSameFileIsRefusedWhileTheFirstRuns) {
  {
    SqliteStore first(file());
    first.setInt("TotalEarning", 100);
    first.commit();
    EXPECT_THAT(openError(file()), HasSubstr("in use by another running copy"));
    first.setInt("TotalEarning", 200);
    first.commit();
    EXPECT_EQ(first.getInt("TotalEarning"), 200);
  }
  EXPECT_EQ(SqliteStore(file()).getInt("TotalEarning"), 200);
}

// Limits the size of files this process may write, as a full disk would, until destroyed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { lift(); }
  void lift() {
    if (lifted_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
    lifted_ = true;
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool lifted_ = false;
};

TEST_F(SqliteStoreTest, FailedCommitKeepsChangesWarnsOnceAndSavesWhenTheDiskRecovers) {
  {
    SqliteStore store(file(), collect());
    store.setInt("Train", 1);
    store.commit();
    ASSERT_TRUE(warnings_.empty());

    FileSizeLimit full(64 * 1024);
    const std::string big(1 << 20, 'g');
    store.setString("GameOver", big);
    store.setInt("TotalEarning", 700);
    for (int frame = 0; frame < 3; ++frame) store.commit();
    EXPECT_EQ(store.getString("GameOver"), big);
    EXPECT_EQ(store.getInt("TotalEarning"), 700);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], HasSubstr("settings not saved"));
    EXPECT_THAT(warnings_[0], HasSubstr(file().string()));

    full.lift();
    store.commit();
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_THAT(warnings_[1], HasSubstr("saved again after 3 failed attempts"));
  }
  SqliteStore reopened(file());
  EXPECT_EQ(reopened.getString("GameOver").size(), size_t{1} << 20);
  EXPECT_EQ(reopened.getInt("TotalEarning"), 700);
  EXPECT_EQ(reopened.getInt("Train"), 1);
}

}  // namespace
}  // namespace sb
