// The driving frame's game logic timed without Google Benchmark, so that the same program builds
// natively and for WebAssembly (run under node): the browser figure "driving frame in wasm vs
// native" compares the two builds of this file. The levels and frame counts are
// bench_gameplay's BM_GamePlayFrame ones.
//
// Prints one line a level, "city 5 train 0: 8.21 us", the median of its measured frames. Every
// level is driven once unmeasured before any is measured, in both builds: V8 runs a module's code
// from a quick baseline compile first and optimises the hot functions only after they have run
// for a while, and the figure is the frame as it runs once the game has been played a little.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "driving_game.h"
#include "test_support.h"

namespace {

struct Level {
  bool city;
  int level;
  int train;
};

constexpr Level kLevels[] = {{true, 5, 0}, {false, 5, 2}, {true, 10, 3}};

// The times of the measured frames on `level`, in microseconds; none on a fault.
std::vector<double> frameMicros(const Level& level) {
  sbbench::DrivingGame g;
  if (!g.ok || !g.drive(level.city, level.level, level.train, sbbench::kWarmUpFrames)) {
    std::fprintf(stderr, "driving_frame: %s\n", g.error.c_str());
    return {};
  }
  std::vector<double> micros;
  micros.reserve(sbbench::kMeasuredFrames);
  for (int i = 0; i < sbbench::kMeasuredFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    g.world->frame(sbtest::kFrame);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    micros.push_back(took.count());
  }
  if (!g.stillDriving()) {
    std::fprintf(stderr, "driving_frame: %s\n", g.error.c_str());
    return {};
  }
  return micros;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  for (const Level& level : kLevels) {
    if (frameMicros(level).empty()) return 1;  // the unmeasured drive
  }
  for (const Level& level : kLevels) {
    const std::vector<double> micros = frameMicros(level);
    if (micros.empty()) return 1;
    std::printf("%s %d train %d: %.3f us\n", level.city ? "city" : "forest", level.level,
                level.train, median(micros));
  }
  return 0;
}
