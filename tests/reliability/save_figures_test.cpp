// The save's figures, measured on the store itself: bit flips in a save and in the write-ahead
// log a crash left, and frames played on a full disk. Bounded and seeded, so the verdict is the
// same on every run: no flip may leave a changed setting or a damaged file in play without a
// word, and no frame on a full disk may lose a write.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "child_process.h"
#include "faulty_disk.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_store.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

// Roughly the game's keys, as a player some levels in has them.
const std::map<std::string, int32_t> kInts = {{"Sound", 2},
                                              {"Music", 1},
                                              {"CityMode", 1},
                                              {"ForestMode", 0},
                                              {"CityLevel", 4},
                                              {"ForestLevel", 2},
                                              {"UnlockedCityLevel", 5},
                                              {"Train", 1},
                                              {"Train1", 1},
                                              {"Train2", 1},
                                              {"UnlockedForestLevel", 3},
                                              {"Skip", 1},
                                              {"TotalEarning", 1234},
                                              {"level", 7}};
const std::map<std::string, std::string> kStrings = {{"GameOver", "LevelComplete"}};

void fill(Store& store) {
  for (const auto& [key, value] : kInts) store.setInt(key, value);
  for (const auto& [key, value] : kStrings) store.setString(key, value);
}

bool holdsTheProgress(const Store& store) {
  for (const auto& [key, value] : kInts)
    if (store.getInt(key) != value) return false;
  for (const auto& [key, value] : kStrings)
    if (store.getString(key) != value) return false;
  return true;
}

bool passesIntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return ok;
}

class SaveFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("sb-figures-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // Puts `files` (name -> bytes) in a fresh save folder and opens it as the game does.
  std::unique_ptr<Store> openWith(const std::map<std::string, std::string>& files) {
    fs::remove_all(save());
    fs::create_directories(save());
    for (const auto& [name, bytes] : files) writeFileText((save() / name).string(), bytes);
    lines_.clear();
    return openSaveStore(save(), [this](const std::string& l) { lines_.push_back(l); });
  }
  bool keptAside() const {
    for (const auto& e : fs::directory_iterator(save()))
      if (e.path().filename().string().find(".broken-") != std::string::npos) return true;
    return false;
  }
  fs::path save() const { return work_ / "save"; }

  fs::path work_;
  std::vector<std::string> lines_;
};

TEST_F(SaveFigures, BitFlipsInASaveAreNeverPlayedWithSilently) {
  constexpr int kFlips = 300;
  {
    auto first = openWith({});
    fill(*first);
  }
  auto again = openSaveStore(save(), [](const std::string&) {});  // leaves the last good copy
  again.reset();
  const std::string good = readFileText((save() / "save.db").string());
  const std::string copy = readFileText((save() / "save.db.last-good").string());
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(copy.empty());

  // Half the flips anywhere in the file (most of it is free space), half in its bytes that are
  // not zero: headers, the schema, the settings' cells.
  std::vector<size_t> used;
  for (size_t i = 0; i < good.size(); ++i)
    if (good[i] != '\0') used.push_back(i);
  std::mt19937 random(20261224);
  for (const bool inUse : {false, true}) {
    std::uniform_int_distribution<size_t> pick(0, (inUse ? used.size() : good.size()) - 1);
    int harmless = 0, recovered = 0, older = 0, silent = 0;
    for (int flip = 0; flip < kFlips; ++flip) {
      std::string damaged = good;
      const size_t at = inUse ? used[pick(random)] : pick(random);
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
      auto store = openWith({{"save.db", damaged}, {"save.db.last-good", copy}});
      const bool progress = holdsTheProgress(*store);
      store.reset();
      if (lines_.empty()) {
        if (progress && passesIntegrityCheck(save() / "save.db")) {
          ++harmless;
        } else {
          ++silent;
          ADD_FAILURE() << "a flip at byte " << at << " was played with silently";
        }
      } else if (progress) {
        ++recovered;
      } else {
        ++older;  // the damaged file is kept aside, or left as it was
        EXPECT_TRUE(keptAside() || readFileText((save() / "save.db").string()) == damaged)
            << lines_[0];
      }
    }
    std::printf(
        "save figures: %d single-bit flips %s of a save of %zu bytes: %d harmless (no setting or "
        "page in use changed), %d recovered whole (from the last good copy), %d kept with the "
        "game started from older progress, %d played with silently\n",
        kFlips, inUse ? "in the non-zero bytes" : "anywhere", good.size(), harmless, recovered,
        older, silent);
    EXPECT_EQ(silent, 0);
  }
}

// A child commits `frames` saves and leaves without closing: its log stays as a crash leaves it.
void commitAndCrash(const fs::path& save, int frames) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = openSaveStore(save, [](const std::string&) {});
    fill(*store);
    for (int frame = 1; frame <= frames; ++frame) {
      store->setInt("Counter", frame);
      store->setString("Text", std::string(200, static_cast<char>('a' + frame % 26)));
      store->commit();
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}

TEST_F(SaveFigures, BitFlipsInALogLeftByACrashAreKeptOrLoseOnlyTheLastSave) {
  // The game empties its log every few saves; this many leave the longest log it keeps.
  constexpr int kFlips = 300, kFrames = 63;
  constexpr size_t kFrameSize = 24 + 4096;
  fs::create_directories(save());
  commitAndCrash(save(), kFrames);
  const std::string db = readFileText((save() / "save.db").string());
  const std::string log = readFileText((save() / "save.db-wal").string());
  // The frames of the log's current run (the header's salts); any after them are left from
  // before the log last started again from its beginning.
  size_t frames = 0;
  while (32 + (frames + 1) * kFrameSize <= log.size() &&
         log.compare(32 + frames * kFrameSize + 8, 8, log, 16, 8) == 0)
    ++frames;
  ASSERT_GE(frames, 4u) << "the log should hold the last saves";
  // Where the last save's frames begin: after the commit frame before the last one.
  std::vector<size_t> commits;
  for (size_t i = 0; i < frames; ++i)
    if (log.substr(32 + i * kFrameSize + 4, 4) != std::string(4, '\0')) commits.push_back(i);
  ASSERT_GE(commits.size(), 2u);
  const size_t lastSaveStarts = 32 + (commits[commits.size() - 2] + 1) * kFrameSize;

  std::mt19937 random(1224);
  std::uniform_int_distribution<size_t> byte(0, 32 + frames * kFrameSize - 1);
  int harmless = 0, keptAside = 0, lastSaveLost = 0, silent = 0;
  for (int flip = 0; flip < kFlips; ++flip) {
    std::string damaged = log;
    const size_t at = byte(random);
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
    auto store = openWith({{"save.db", db}, {"save.db-wal", damaged}});
    const int32_t counter = store->getInt("Counter");
    const bool progress = holdsTheProgress(*store);
    store.reset();
    if (!lines_.empty()) {
      EXPECT_TRUE(this->keptAside()) << lines_[0];
      ++keptAside;
    } else if (counter == kFrames && progress) {
      ++harmless;
    } else if (at >= lastSaveStarts && counter == kFrames - 1) {
      ++lastSaveLost;  // cannot be told from a save a kill interrupted
    } else {
      ++silent;
      ADD_FAILURE() << "a flip at byte " << at << " of the log lost saves silently (counter "
                    << counter << ")";
    }
  }
  std::printf(
      "save figures: %d single-bit flips in a log of %zu frames left by a crash: %d harmless, "
      "%d kept aside with a line, %d in the last save's own frames (that save lost, as a kill "
      "in mid-write would), %d lost saves silently\n",
      kFlips, frames, harmless, keptAside, lastSaveLost, silent);
  EXPECT_EQ(silent, 0);
}

TEST_F(SaveFigures, FramesOnAFullDiskLoseNoWrite) {
  constexpr int kFullFrames = 600;
  int framesKept = 0;
  setDiskState(DiskState::Fine);  // the faulty disk must be in place before the save opens
  {
    auto store = openWith({});
    fill(*store);
    store->commit();
    setDiskState(DiskState::Full);
    for (int frame = 1; frame <= kFullFrames; ++frame) {
      store->setInt("Counter", frame);
      store->setString("Text", std::string(static_cast<size_t>(frame), 't'));
      store->commit();
      if (store->getInt("Counter") == frame && store->getString("Text").size() == size_t(frame))
        ++framesKept;
    }
    setDiskState(DiskState::Fine);
    store->commit();
  }
  auto reopened = openSaveStore(save(), [](const std::string&) {});
  EXPECT_EQ(reopened->getInt("Counter"), kFullFrames);
  EXPECT_EQ(reopened->getString("Text").size(), size_t{kFullFrames});
  EXPECT_TRUE(holdsTheProgress(*reopened));
  std::string said;
  for (const std::string& line : lines_) said += line + "\n";
  ASSERT_EQ(lines_.size(), 2u) << said;  // one when saving stopped, one when it came back
  std::printf(
      "save figures: %d frames on a full disk, each writing: %d played on with every write, all "
      "on disk at the first frame that could write\n",
      kFullFrames, framesKept);
  EXPECT_EQ(framesKept, kFullFrames);
}

}  // namespace
}  // namespace sb::test
