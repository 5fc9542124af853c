// The game's save: whatever is found in the save directory, the game starts, and an old save is
// never overwritten.

#include "platform/store/save_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_error.h"
#include "run_sql.h"
#include "temp_dir.h"

namespace sb {
namespace {

using sbtest::readFile;
using sbtest::runSql;
using sbtest::TempDir;
using sbtest::writeFile;

std::vector<std::filesystem::path> brokenCopies(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("save.db.broken-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

namespace fs = std::filesystem;

struct DamageCase {
  const char* name;
  std::function<void(const std::filesystem::path& file)> damage;
  // Checked at the end, e.g. that nothing was written where a link points.
  std::function<void(const std::filesystem::path& file)> after = {};
};

// The file a link in the save folder points to, outside the folder.
fs::path outside(const fs::path& file) {
  return file.parent_path() / "elsewhere" / "save.db";
}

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
  const fs::file_type found = fs::symlink_status(file).type();
  if (std::string_view(GetParam().name) == "NamedPipe" && found != fs::file_type::fifo)
    GTEST_SKIP() << "no named pipes on this file system";
  // Read through a link too; never from a pipe, which would wait for a writer.
  const bool readable = found == fs::file_type::regular || fs::is_regular_file(file);
  const std::string before = readable ? readFile(file) : "";

  std::vector<std::string> lines;
  auto store = openSaveStore(dir.path(), [&](const std::string& l) { lines.push_back(l); });
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("TotalEarning"), 0) << "a damaged save must not be half-read";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("starting fresh"), std::string::npos) << lines[0];

  const auto kept = brokenCopies(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(lines[0].find(kept[0].filename().string()), std::string::npos);
  EXPECT_EQ(fs::symlink_status(kept[0]).type(), found) << "kept aside as it was found";
  if (readable) {
    EXPECT_EQ(readFile(kept[0]), before) << "the damaged save was changed";
  }

  // The fresh save works and lasts.
  store->setInt("TotalEarning", 100);
  store->commit();
  store.reset();
  SqliteStore again(file);
  EXPECT_EQ(again.getInt("TotalEarning"), 100);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  if (GetParam().after) GetParam().after(file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSave,
    ::testing::Values(
        DamageCase{"Truncated", [](const auto& f) { std::filesystem::resize_file(f, 100); }},
        DamageCase{"TruncatedInTheSecondPage",
                   [](const auto& f) { std::filesystem::resize_file(f, 5000); }},
        DamageCase{"TruncatedByOneByte",
                   [](const auto& f) {
                     std::filesystem::resize_file(f, std::filesystem::file_size(f) - 1);
                   }},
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
        // Damage that still opens as a database: SQLite's integrity check, the table's shape or
        // the settings' seal finds it.
        DamageCase{"ValueChangedOnDisk",
                   [](const auto& f) {
                     ASSERT_EQ(runSql(f,
                                      "UPDATE settings SET value = 1024 WHERE key = "
                                      "'TotalEarning'"),
                               "");
                   }},
        DamageCase{"SealGone",
                   [](const auto& f) {
                     ASSERT_EQ(runSql(f, "DELETE FROM settings WHERE typeof(key) = 'blob'"), "");
                   }},
        DamageCase{"ColumnRenamed",
                   [](const auto& f) {
                     ASSERT_EQ(runSql(f, "ALTER TABLE settings RENAME COLUMN value TO valte"), "");
                   }},
        DamageCase{"AnotherTableBeside",
                   [](const auto& f) { ASSERT_EQ(runSql(f, "CREATE TABLE extra(x)"), ""); }},
        DamageCase{"PageHeaderHit",
                   [](const auto& f) {
                     std::string bytes = readFile(f);
                     bytes[4096 + 3] ^= 0x04;  // the settings page's count of cells
                     writeFile(f, bytes);
                   }},
        DamageCase{"DirectoryInItsPlace",
                   [](const auto& f) {
                     std::filesystem::remove(f);
                     std::filesystem::create_directory(f);
                     writeFile(f / "inside.txt", "keep me");
                   }},
        // Only a regular file the game made is its save: a link is neither written through nor
        // played with, a pipe neither waited on.
        DamageCase{"LinkToASaveElsewhere",
                   [](const auto& f) {
                     fs::create_directory(outside(f).parent_path());
                     fs::rename(f, outside(f));
                     fs::create_symlink(outside(f), f);
                   },
                   [](const auto& f) {
                     SqliteStore there(outside(f));
                     EXPECT_EQ(there.getInt("TotalEarning"), 300) << "written through the link";
                   }},
        DamageCase{"DanglingLink",
                   [](const auto& f) {
                     fs::remove(f);
                     fs::create_directory(outside(f).parent_path());
                     fs::create_symlink(outside(f), f);
                   },
                   [](const auto& f) {
                     EXPECT_FALSE(fs::exists(outside(f))) << "a file made through the link";
                   }},
        DamageCase{"NamedPipe",
                   [](const auto& f) {
                     fs::remove(f);
                     ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

struct Opened {
  std::unique_ptr<Store> store;
  std::vector<std::string> lines;
};

Opened open(const std::filesystem::path& dir) {
  Opened o;
  o.store = openSaveStore(dir, [&o](const std::string& l) { o.lines.push_back(l); });
  return o;
}

// The names in a folder and the bytes of its files: what a refused copy must leave as it was.
std::string snapshot(const fs::path& dir) {
  std::string out;
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path());
  std::sort(names.begin(), names.end());
  for (const auto& p : names)
    out += p.filename().string() + "=" + (fs::is_regular_file(p) ? readFile(p) : "?") + "\n";
  return out;
}

struct FirstCopyCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;  // what the first copy finds
};

// One copy owns the folder, whatever it plays with: a second is refused before it looks at, moves
// or opens anything there, also when the first holds no lock on the save itself (it plays
// without saving) or has just kept a damaged save aside.
TEST(SaveStore, ASecondCopyIsRefusedWhateverTheFirstFound) {
  const std::vector<FirstCopyCase> cases = {
      {"a fresh folder", [](const fs::path&) {}},
      {"a save", [](const fs::path& dir) { open(dir).store->setInt("TotalEarning", 300); }},
      {"a save of a newer version",
       [](const fs::path& dir) {
         open(dir).store->setInt("TotalEarning", 300);
         ASSERT_EQ(runSql(dir / "save.db", "PRAGMA user_version = 34"), "");
       }},
      {"a damaged save", [](const fs::path& dir) { writeFile(dir / "save.db", "garbage"); }},
  };
  for (const FirstCopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir.path());
    Opened first = open(dir.path());
    first.store->setInt("Music", 2);
    first.store->commit();
    const std::string before = snapshot(dir.path());
    try {
      open(dir.path());
      ADD_FAILURE() << "the second copy was not refused";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::InUse);
      EXPECT_EQ(std::string(e.what()), (dir / "save.db").string() + ": " + SqliteStore::kInUse);
    }
    EXPECT_EQ(snapshot(dir.path()), before);
    first.store.reset();
    EXPECT_NO_THROW(open(dir.path())) << "the folder is free once the first copy has ended";
  }
}

// Another program holding the save for writing while the game opens it: the game is refused as
// in use (after SQLite's short wait), not sent to play without saving as if the disk were bad.
TEST(SaveStore, ASaveAnotherProgramHoldsIsInUseNotUnwritable) {
  TempDir dir;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "save.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    Opened o = open(dir.path());
    ADD_FAILURE() << "opened while held: " << (o.lines.empty() ? "" : o.lines[0]);
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::InUse) << e.what();
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

struct SideFileCase {
  const char* name;
  const char* suffix;  // of the file beside the save
  // Puts it there; false when this file system cannot make it (no pipes, no sparse files).
  std::function<bool(const fs::path& side)> place;
  const char* said;
};

// A log or journal beside the save that the game cannot have left is moved aside unread, as a
// damaged save is, and the save itself is played and saved again (not played without saving at
// every start, nor a link followed, a pipe waited on, gigabytes read).
TEST(SaveStore, AnUnusableFileBesideTheSaveIsKeptAsideAndTheSavePlayed) {
  const std::vector<SideFileCase> cases = {
      {"a folder as the log", "-wal", [](const fs::path& p) { return fs::create_directory(p); },
       "a folder, not a file"},
      {"a link to a file elsewhere as the log", "-wal",
       [](const fs::path& p) {
         writeFile(p.parent_path() / "elsewhere.txt", "not a log");
         fs::create_symlink(p.parent_path() / "elsewhere.txt", p);
         return true;
       },
       "a symbolic link"},
      {"a dangling link as the log", "-wal",
       [](const fs::path& p) {
         fs::create_symlink(p.parent_path() / "elsewhere.txt", p);
         return true;
       },
       "a symbolic link"},
      {"a named pipe as the log", "-wal",
       [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0 && fs::is_fifo(p); },
       "a named pipe"},
      {"a sparse log of 6 GB", "-wal",
       [](const fs::path& p) {
         writeFile(p, "");
         std::error_code ec;
         fs::resize_file(p, 6ull << 30, ec);
         return !ec && fs::file_size(p) == 6ull << 30;
       },
       "larger than any log the game writes (6442450944 bytes)"},
      {"a folder as the journal", "-journal",
       [](const fs::path& p) { return fs::create_directory(p); }, "a folder, not a file"},
  };
  for (const SideFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "save.db";
    {
      SqliteStore good(file);
      good.setInt("TotalEarning", 300);
    }
    const fs::path side = file.string() + c.suffix;
    if (!c.place(side)) continue;  // not on this file system
    const fs::file_type found = fs::symlink_status(side).type();

    Opened o = open(dir.path());
    EXPECT_EQ(o.store->getInt("TotalEarning"), 300);
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_NE(o.lines[0].find(side.string() + ": " + c.said), std::string::npos) << o.lines[0];
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(side.filename().string() + ".broken-", 0) == 0)
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(o.lines[0].find("kept as " + kept[0].filename().string()), std::string::npos);
    EXPECT_EQ(fs::symlink_status(kept[0]).type(), found);

    o.store->setInt("TotalEarning", 400);
    o.store->commit();
    o.store.reset();
    EXPECT_EQ(SqliteStore(file).getInt("TotalEarning"), 400);
    if (fs::exists(dir / "elsewhere.txt")) {
      EXPECT_EQ(readFile(dir / "elsewhere.txt"), "not a log");
    }
  }
}

// Each clean open leaves the save as it opened as the last good copy; a damaged save is kept
// aside and the game goes on from that copy, saying so, or from a fresh save when the copy is
// damaged too.
TEST(SaveStore, ADamagedSaveStartsFromTheLastGoodCopy) {
  TempDir dir;
  const auto file = dir / "save.db";
  {
    Opened first = open(dir.path());
    first.store->setInt("TotalEarning", 300);
    first.store->setString("GameOver", "LevelComplete");
  }
  {
    Opened second = open(dir.path());  // a clean open: the copy now holds 300
    EXPECT_TRUE(second.lines.empty());
    second.store->setInt("TotalEarning", 500);
  }
  ASSERT_EQ(runSql(file, "UPDATE settings SET value = 1024 WHERE key = 'TotalEarning'"), "");
  const std::string damaged = readFile(file);
  {
    Opened third = open(dir.path());
    ASSERT_EQ(third.lines.size(), 1u);
    EXPECT_NE(third.lines[0].find("do not match their seal"), std::string::npos) << third.lines[0];
    EXPECT_NE(third.lines[0].find("starting from the last good copy save.db.last-good"),
              std::string::npos)
        << third.lines[0];
    EXPECT_EQ(third.store->getInt("TotalEarning"), 300);
    EXPECT_EQ(third.store->getString("GameOver"), "LevelComplete");
    const auto kept = brokenCopies(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), damaged);
    third.store->setInt("TotalEarning", 400);  // the restored save plays and saves on
  }
  EXPECT_EQ(SqliteStore(file).getInt("TotalEarning"), 400);

  // Both damaged: a fresh start, said as such; the copy is left as it was.
  ASSERT_EQ(runSql(file, "UPDATE settings SET value = 7 WHERE key = 'TotalEarning'"), "");
  ASSERT_EQ(runSql(dir / "save.db.last-good", "UPDATE settings SET value = 7"), "");
  const std::string badCopy = readFile(dir / "save.db.last-good");
  Opened fourth = open(dir.path());
  ASSERT_EQ(fourth.lines.size(), 1u);
  EXPECT_NE(fourth.lines[0].find("starting fresh"), std::string::npos) << fourth.lines[0];
  EXPECT_EQ(fourth.store->getInt("TotalEarning"), 0);
  EXPECT_EQ(readFile(dir / "save.db.last-good"), badCopy);
}

// A save of a newer version (or one whose version a flipped bit raised) is left alone; the game
// plays from the last good copy, without saving.
TEST(SaveStore, ANewerSaveIsLeftAloneAndTheLastGoodCopyPlayedWithoutSaving) {
  TempDir dir;
  const auto file = dir / "save.db";
  { open(dir.path()).store->setInt("TotalEarning", 300); }
  { open(dir.path()); }  // the last good copy holds 300
  ASSERT_EQ(runSql(file, "PRAGMA user_version = 34"), "");
  const std::string newer = readFile(file);
  {
    Opened o = open(dir.path());
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_NE(o.lines[0].find("newer version of the game (format 34"), std::string::npos);
    EXPECT_NE(o.lines[0].find("playing from the last good copy save.db.last-good"),
              std::string::npos)
        << o.lines[0];
    EXPECT_EQ(o.store->getInt("TotalEarning"), 300);
    o.store->setInt("TotalEarning", 900);
  }
  EXPECT_EQ(readFile(file), newer);
  EXPECT_EQ(SqliteStore(dir / "save.db.last-good").getInt("TotalEarning"), 300);
}

// Settings the game cannot have written, in a save that passes every check, are skipped and
// never written over: the file as found is kept aside, then they are taken out of the save.
TEST(SaveStore, UnusableSettingsAreKeptAsideAndTakenOut) {
  TempDir dir;
  const auto file = dir / "save.db";
  { open(dir.path()).store->setInt("Train", 2); }
  ASSERT_EQ(runSql(file, "INSERT INTO settings VALUES('TotalEarning', 2.5)"), "");
  const std::string found = readFile(file);
  {
    Opened o = open(dir.path());
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_NE(o.lines[0].find("\"TotalEarning\": it holds a real number"), std::string::npos);
    EXPECT_NE(o.lines[1].find("1 unusable settings taken out of the save"), std::string::npos)
        << o.lines[1];
    EXPECT_EQ(o.store->getInt("Train"), 2);
    const auto kept = brokenCopies(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(o.lines[1].find(kept[0].filename().string()), std::string::npos);
    SqliteStore copy(kept[0]);
    EXPECT_EQ(copy.unusableRows(), 1u);
    EXPECT_EQ(copy.getInt("Train"), 2);
  }
  EXPECT_TRUE(open(dir.path()).lines.empty());
}

// A save of the format before the seal is read as it is and sealed at its first open.
TEST(SaveStore, ASaveFromBeforeTheSealOpensAndIsSealed) {
  TempDir dir;
  const auto file = dir / "save.db";
  ASSERT_EQ(runSql(file,
                   "PRAGMA application_id = 1400324715; PRAGMA user_version = 1; "
                   "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
                   "INSERT INTO settings VALUES('TotalEarning', 700), ('GameOver', 'LevelFailed')"),
            "");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Opened o = open(dir.path());
    EXPECT_TRUE(o.lines.empty()) << o.lines[0];
    EXPECT_EQ(o.store->getInt("TotalEarning"), 700);
    EXPECT_EQ(o.store->getString("GameOver"), "LevelFailed");
  }
  ASSERT_EQ(runSql(file, "UPDATE settings SET value = 701 WHERE key = 'TotalEarning'"), "");
  EXPECT_EQ(open(dir.path()).store->getInt("TotalEarning"), 700) << "sealed: the copy is used";
}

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
