// links: sb_autoplay sb_app
// The game's own figures, on the real content and the engine as the game runs it headless (every
// module, the null backends, the SQLite save):
//   - one headless frame of "GamePlay" while driving, every level of both modes in the scene
//     (target: 25 µs), and the heap allocations in such a frame after warm-up (target: 0);
//   - loading "GamePlay" from its files (target: 20 ms) and each menu scene (target: 5 ms).
// Run with `--callgrind-frames N` it plays N driving frames inside sbbench_measured_frames()
// and nothing else, for valgrind's callgrind to count their instructions
// (scripts/run-bench does that: instruction counts do not drift with the machine's load).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "game.h"
#include "gameplay/game_manager.h"
#include "platform/app/engine_backends.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/store/save_store.h"
#include "platform/ui/slider.h"
#include "state/stored_keys.h"

namespace {

std::string assetsDir() {
  const char* assets = std::getenv("SB_ASSETS");
  return assets && *assets ? assets : SB_SOURCE_DIR "/assets";
}

// The game as `switchback --headless` builds it, with a fresh save of its own.
struct Game {
  Game() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb_bench_XXXXXX").string();
    if (mkdtemp(pattern.data())) saveDir = pattern;
    store = sb::openSaveStore(saveDir, [](const std::string&) {});
    world = std::make_unique<sb::World>(*store);
    world->log().setEcho(false);
    world->setAssetsDir(assetsDir());
    sb::EngineBackends::registerTypes(world->registry());
    game::registerStateTypes(world->registry());
    game::registerGameplayTypes(world->registry());
    game::registerMenuTypes(world->registry());
    game::registerAdsTypes(world->registry());
    backends = std::make_unique<sb::EngineBackends>(*world);
    sb::EngineBackends::Settings settings;
    settings.windowed = false;
    settings.saveDir = saveDir;
    ok = backends->install(settings, error);
  }
  ~Game() {
    backends.reset();
    world.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
  }

  // The menus' choice of level and train, then the scene, then the throttle open: the train
  // accelerates for `warmUp` frames before anything is measured.
  bool drive(bool city, int level, int train, int warmUp) {
    store->setInt(game::stored::kCityMode, city ? 1 : 0);
    store->setInt(game::stored::kForestMode, city ? 0 : 1);
    store->setInt(city ? game::stored::kCityLevel : game::stored::kForestLevel, level);
    store->setInt(game::stored::kTrain, train);
    if (!world->loadSceneNow("GamePlay", &error)) return false;
    world->frame(1.0f / 60);  // set-up runs
    manager = world->findObjectOfType<game::GameManager>();
    if (!manager || !manager->trainSlider) {
      error = "GamePlay has no GameManager with a speed slider";
      return false;
    }
    sb::Slider* slider = manager->trainSlider.get();
    slider->setValue(slider->maxValue() * 0.6f);
    for (int i = 0; i < warmUp; ++i) world->frame(1.0f / 60);
    return stillDriving();
  }

  bool stillDriving() {
    if (world->activeSceneName() != "GamePlay") {
      error = "the level ended during the measurement";
      return false;
    }
    sb::PathFollower* follower = manager->engineFollower("bench");
    if (!follower || follower->followSpeed() <= 0.0f) {
      error = "the train is not moving";
      return false;
    }
    return true;
  }

  std::string saveDir;
  std::unique_ptr<sb::Store> store;
  std::unique_ptr<sb::World> world;
  std::unique_ptr<sb::EngineBackends> backends;
  game::GameManager* manager = nullptr;
  bool ok = false;
  std::string error;
};

constexpr int kWarmUpFrames = 120;    // 2 s: every sound started, every lookup cached
constexpr int kMeasuredFrames = 600;  // 10 s of driving, well short of any level's end

// args: mode (1 city, 0 forest), level, train.
void BM_GamePlayFrame(benchmark::State& state) {
  Game g;
  const bool city = state.range(0) != 0;
  if (!g.ok || !g.drive(city, int(state.range(1)), int(state.range(2)), kWarmUpFrames)) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  sbbench::AllocationCount counted;
  for (auto _ : state) g.world->frame(1.0f / 60);
  const long allocs = counted.count();
  if (!g.stillDriving()) state.SkipWithError(g.error.c_str());
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["objects"] = double(g.world->objects().size());
  state.SetLabel(std::string(city ? "city " : "forest ") + std::to_string(state.range(1)) +
                 " train " + std::to_string(state.range(2)));
}
BENCHMARK(BM_GamePlayFrame)
    ->Args({1, 5, 0})
    ->Args({0, 5, 2})
    ->Args({1, 10, 3})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// One scene load from its files: read, parse, check, build and wake. The scene before it is
// unloaded outside the measurement, so every scene is timed on its own.
void BM_LoadScene(benchmark::State& state, const char* scene) {
  Game g;
  if (!g.ok) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const std::string empty = R"({"objects": []})";
  for (auto _ : state) {
    state.PauseTiming();
    g.world->loadSceneText(empty, "Empty");
    state.ResumeTiming();
    if (!g.world->loadSceneNow(scene, &g.error)) {
      state.SkipWithError(g.error.c_str());
      return;
    }
  }
  state.counters["objects"] = double(g.world->objects().size());
}
BENCHMARK_CAPTURE(BM_LoadScene, GamePlay, "GamePlay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, MainMenu, "MainMenu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, Selection, "Selection")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, TrainSelection, "TrainSelection")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, CutScene, "CutScene")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, GameOver, "GameOver")->Unit(benchmark::kMillisecond);

}  // namespace

// The frames callgrind counts (--toggle-collect=sbbench_measured_frames): nothing but frames.
extern "C" __attribute__((noinline)) void sbbench_measured_frames(sb::World* world, int n) {
  for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--callgrind-frames") == 0) {
    Game g;
    if (!g.ok || !g.drive(true, 5, 0, kWarmUpFrames)) {
      std::fprintf(stderr, "bench_gameplay: %s\n", g.error.c_str());
      return 1;
    }
    sbbench_measured_frames(g.world.get(), std::atoi(argv[2]));
    return g.stillDriving() ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
