// links: sb_path sb_core sb_store
// The track's figures: a position lookup on a 4 km level track (the follower and every wagon do
// one or more a frame), and a whole headless frame of an engine with 10 coupled wagons on it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/path/coupling.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/path/register_types.h"
#include "platform/store/memory_store.h"

namespace {

// A winding 4 km track: 101 control points 40 m apart with gentle bends and grades.
std::vector<glm::vec3> fourKilometres() {
  std::vector<glm::vec3> pts;
  for (int i = 0; i <= 100; ++i)
    pts.emplace_back(40.0f * i, 2.0f * std::sin(i * 0.11f), 25.0f * std::sin(i * 0.3f));
  return pts;
}

struct Level {
  Level() {
    world.log().setEcho(false);
    sb::registerPathTypes(world.registry());
    sb::Object& track = world.createObject("Track");
    path = track.addComponent<sb::Path>();
    path->setPoints(fourKilometres());
    sb::Object& engineObject = world.createObject("Engine");
    engine = engineObject.addComponent<sb::PathFollower>();
    engine->setPath(path);
    engine->setFollowSpeed(20.0f);
    engine->setStartPosition(0.2);
    sb::Object* leader = &engineObject;
    for (int i = 0; i < 10; ++i) {
      sb::Object& wagon = world.createObject("Wagon");
      wagon.addComponent<sb::PathPositioner>();
      auto* c = wagon.addComponent<sb::Coupling>();
      c->setLeader(leader);
      c->setDistance(14.0f);
      leader = &wagon;
    }
  }
  sb::MemoryStore store;
  sb::World world{store};
  sb::Path* path = nullptr;
  sb::PathFollower* engine = nullptr;
};

void BM_PositionLookup4km(benchmark::State& state) {
  Level level;
  const double len = level.path->length();
  double d = 0.0;
  for (auto _ : state) {
    d += 37.77;
    if (d > len) d -= len;
    benchmark::DoNotOptimize(level.path->positionAtDistance(d));
  }
  state.counters["length_m"] = len;
  state.counters["table_samples"] = static_cast<double>(level.path->spline().sampleCount());
}
BENCHMARK(BM_PositionLookup4km);

void BM_NearestFraction4km(benchmark::State& state) {
  Level level;
  const glm::vec3 q = level.path->positionAt(0.63) + glm::vec3(0.5f, 0.0f, 0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(level.path->nearestFraction(q));
}
BENCHMARK(BM_NearestFraction4km);

void BM_NearestFractionWindowed4km(benchmark::State& state) {
  Level level;
  const glm::vec3 q = level.path->positionAt(0.63) + glm::vec3(0.5f, 0.0f, 0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(level.path->nearestFraction(q, 0.629, 50.0));
}
BENCHMARK(BM_NearestFractionWindowed4km);

// One whole frame of the world with only the train in it: the engine's step and pose and ten
// couplings lining their wagons up behind it.
void BM_FrameEngineAndTenCouplings(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 10; ++i) level.world.frame(sb::World::kFrameStep);
  for (auto _ : state) {
    level.world.frame(sb::World::kFrameStep);
    if (level.engine->fraction() > 0.9) level.engine->setStartPosition(0.2);
  }
}
BENCHMARK(BM_FrameEngineAndTenCouplings);

void BM_BuildTable4km(benchmark::State& state) {
  Level level;
  const std::vector<glm::vec3> pts = fourKilometres();
  for (auto _ : state) {
    level.path->setPoints(pts);
    benchmark::DoNotOptimize(level.path->length());
  }
}
BENCHMARK(BM_BuildTable4km);

}  // namespace

BENCHMARK_MAIN();
