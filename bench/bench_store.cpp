// links: sb_store
// The settings store's figures: a read must be an in-memory lookup (the driving controls read
// "Train" several times a frame), and a frame that wrote something pays for one synced commit.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/memory_store.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_store.h"

namespace {

// A save directory of its own for one benchmark, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb_bench_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path file() const { return path_ / sb::SqliteStore::kFileName; }

 private:
  std::filesystem::path path_;
};

// Roughly the game's key set, so lookups run in a table of realistic size.
void fillKeys(sb::Store& store) {
  for (const char* key : {"Sound", "Music", "CityMode", "ForestMode", "CityLevel", "ForestLevel",
                          "UnlockedCityLevel", "UnlockedForestLevel", "TotalEarning", "Train",
                          "Train1", "Train2", "Train3", "Train4", "Skip", "level"}) {
    store.setInt(key, 1);
  }
  store.setString("GameOver", "LevelComplete");
}

void BM_StoreReadInt(benchmark::State& state) {
  ScratchDir dir;
  sb::SqliteStore store(dir.file());
  fillKeys(store);
  store.commit();
  for (auto _ : state) benchmark::DoNotOptimize(store.getInt("Train"));
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreReadString(benchmark::State& state) {
  sb::MemoryStore store;
  fillKeys(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.getString("GameOver").size());
}
BENCHMARK(BM_StoreReadString);

// A frame that changed nothing: commit() must cost next to nothing.
void BM_StoreCommitUnchanged(benchmark::State& state) {
  ScratchDir dir;
  sb::SqliteStore store(dir.file());
  fillKeys(store);
  store.commit();
  for (auto _ : state) {
    store.setInt("Train", 1);  // same value: not a change
    store.commit();
  }
}
BENCHMARK(BM_StoreCommitUnchanged);

// A frame that wrote one key: one transaction, synced to disk.
void BM_StoreCommitOneWrite(benchmark::State& state) {
  ScratchDir dir;
  sb::SqliteStore store(dir.file());
  fillKeys(store);
  store.commit();
  int32_t money = 0;
  for (auto _ : state) {
    store.setInt("TotalEarning", money += 100);
    store.commit();
  }
}
BENCHMARK(BM_StoreCommitOneWrite)->Unit(benchmark::kMicrosecond);

// Opening the save file at start-up, with the full key set in it.
void BM_StoreOpen(benchmark::State& state) {
  ScratchDir dir;
  {
    sb::SqliteStore store(dir.file());
    fillKeys(store);
  }
  for (auto _ : state) {
    sb::SqliteStore store(dir.file());
    benchmark::DoNotOptimize(store.getInt("Train"));
  }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

// What the game does at start-up: the save opened with every check, and the last good copy
// refreshed from it.
void BM_SaveOpenAtStartUp(benchmark::State& state) {
  ScratchDir dir;
  const auto log = [](const std::string&) {};
  {
    auto store = sb::openSaveStore(dir.file().parent_path(), log);
    fillKeys(*store);
  }
  for (auto _ : state) {
    auto store = sb::openSaveStore(dir.file().parent_path(), log);
    benchmark::DoNotOptimize(store->getInt("Train"));
  }
}
BENCHMARK(BM_SaveOpenAtStartUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
