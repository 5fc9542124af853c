// links: sb_game sb_test_support
// The journal of a level run while driving: what recording costs the driving frame (the
// recorder's own calls, timed one by one) and whether it allocates there.

#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter.h"
#include "driving_game.h"

namespace {

// Forwards every call of the world's frame to the recorder and sums how long the recorder took.
class TimedTap final : public sb::FrameTap {
 public:
  explicit TimedTap(sb::JournalRecorder& r) : r_(r) {}
  double seconds = 0.0;

  void frameBegins(sb::World& w, float dt) override {
    Timer t(*this);
    r_.frameBegins(w, dt);
  }
  void inputTaken(sb::World& w, const sb::InputQueue& q, bool inFrame) override {
    Timer t(*this);
    r_.inputTaken(w, q, inFrame);
  }
  void exactDrag(sb::World& w, int32_t p, float x, float y, float v) override {
    Timer t(*this);
    r_.exactDrag(w, p, x, y, v);
  }
  void sceneLoading(sb::World& w, std::string_view s, bool now) override {
    r_.sceneLoading(w, s, now);
  }
  void frameEnds(sb::World& w) override {
    Timer t(*this);
    r_.frameEnds(w);
  }

 private:
  struct Timer {
    explicit Timer(TimedTap& tap) : tap_(tap), start_(std::chrono::steady_clock::now()) {}
    ~Timer() {
      tap_.seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    TimedTap& tap_;
    std::chrono::steady_clock::time_point start_;
  };
  sb::JournalRecorder& r_;
};

// args: mode (1 city, 0 forest), level, train. Each frame's input: a finger moving on the speed
// slider, so that every frame writes a record of its own besides its time step.
void BM_RecordingPerFrame(benchmark::State& state) {
  sbbench::DrivingGame g;
  TimedTap tap(*g.recorder);
  g.world->setFrameTap(&tap);
  const bool city = state.range(0) != 0;
  if (!g.ok || !g.drive(city, int(state.range(1)), int(state.range(2)), sbbench::kWarmUpFrames)) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  if (!g.recorder->recording()) {
    state.SkipWithError("the level run is not being recorded");
    return;
  }
  float y = 400.0f;
  // The input queue has held an event before anything is counted, as in any run.
  g.world->input().push(sb::PointerEvent{sb::PointerEvent::Kind::Move, 7, 95.0f, y});
  g.world->frame(sb::World::kFrameStep);
  tap.seconds = 0.0;
  sbbench::AllocationCount counted;
  for (auto _ : state) {
    g.world->input().push(sb::PointerEvent{sb::PointerEvent::Kind::Move, 7, 95.0f, y});
    y = y > 300.0f ? y - 0.5f : 400.0f;
    g.world->frame(sb::World::kFrameStep);
  }
  const long allocs = counted.count();
  if (!g.stillDriving()) state.SkipWithError(g.error.c_str());
  state.counters["recording_us_per_frame"] = tap.seconds * 1e6 / double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["journal_bytes"] = double(g.recorder->bytesSoFar());
  state.SetLabel(std::string(city ? "city " : "forest ") + std::to_string(state.range(1)) +
                 " train " + std::to_string(state.range(2)));
}
BENCHMARK(BM_RecordingPerFrame)
    ->Args({1, 5, 0})
    ->Args({0, 5, 2})
    ->Iterations(sbbench::kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
