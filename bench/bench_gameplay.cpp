// links: sb_game sb_test_support
// The game's own figures, on the real content and the engine as the game runs it headless (every
// module, the null backends, the SQLite save):
//   - one headless frame of "GamePlay" while driving, every level of both modes in the scene, and
//     the heap allocations in such a frame after warm-up;
//   - loading "GamePlay" from its files with the played level built, and each menu scene.
// Their targets are in bench/targets.json.
// Run with `--callgrind-frames N` it plays N driving frames inside sbbench_measured_frames()
// and nothing else, for valgrind's callgrind to count their instructions
// (scripts/run-bench does that: instruction counts do not drift with the machine's load).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc_counter.h"
#include "driving_game.h"

namespace {

// args: mode (1 city, 0 forest), level, train.
void BM_GamePlayFrame(benchmark::State& state) {
  sbbench::DrivingGame g;
  const bool city = state.range(0) != 0;
  if (!g.ok || !g.drive(city, int(state.range(1)), int(state.range(2)), sbbench::kWarmUpFrames)) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  sbbench::AllocationCount counted;
  for (auto _ : state) g.world->frame(sb::World::kFrameStep);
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
    ->Iterations(sbbench::kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// One scene load from its files: read, parse, check, build and wake. The scene before it is
// unloaded outside the measurement, so every scene is timed on its own. GamePlay is timed with
// the frame that starts it, whose set-up builds the level played (city 5, train 0): a level is
// ready to drive when that frame ends.
void BM_LoadScene(benchmark::State& state, const char* scene) {
  sbbench::DrivingGame g;
  if (!g.ok) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  const bool level = std::strcmp(scene, "GamePlay") == 0;
  if (level) g.choose(true, 5, 0);
  const std::string empty = R"({"objects": []})";
  for (auto _ : state) {
    state.PauseTiming();
    g.world->loadSceneText(empty, "Empty");
    state.ResumeTiming();
    if (!g.world->loadSceneNow(scene, &g.error)) {
      state.SkipWithError(g.error.c_str());
      return;
    }
    if (level) g.world->frame(sb::World::kFrameStep);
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
  for (int i = 0; i < n; ++i) world->frame(sb::World::kFrameStep);
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--callgrind-frames") == 0) {
    sbbench::DrivingGame g;
    if (!g.ok || !g.drive(true, 5, 0, sbbench::kWarmUpFrames)) {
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
