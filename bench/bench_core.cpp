// links: sb_scene sb_core sb_store
// The core's figures: one frame of 5,000 components that each take a per-frame call, and loading
// a scene file of 5,000 objects (their targets: bench/targets.json). Both without any engine
// module, so they measure the world itself: the update lists, the lifecycle, the loader.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"

namespace {

constexpr int kComponents = 5000;

// A game-like per-frame role: turns its object a little every frame.
class Spinner final : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Spinner";
  static void describe(sb::TypeBuilder<Spinner>& t) {
    t.field("speed", &Spinner::speed);
    t.field("label", &Spinner::label);
  }
  void update() override { angle += speed * world().deltaTime(); }
  float speed = 1.0f;
  float angle = 0.0f;
  std::string label;
};

void BM_Frame5000Components(benchmark::State& state) {
  sb::MemoryStore store;
  sb::World world(store, sb::sceneFiles());
  world.log().setEcho(false);
  world.registry().add<Spinner>();
  for (int i = 0; i < kComponents; ++i)
    world.createObject("Spinner" + std::to_string(i)).addComponent<Spinner>()->speed = 0.5f + i;
  for (int i = 0; i < 3; ++i) world.frame(sb::World::kFrameStep);  // start-up calls done
  sbbench::AllocationCount allocs;
  for (auto _ : state) world.frame(sb::World::kFrameStep);
  state.counters["allocs_per_frame"] = double(allocs.count()) / double(state.iterations());
  state.counters["components"] = kComponents;
}
BENCHMARK(BM_Frame5000Components)->Unit(benchmark::kMicrosecond);

// A scene file of 5,000 objects as a level designer writes them: 500 groups of ten, each object
// with a position, a rotation and one component with two fields.
std::string bigScene() {
  std::string s = "{\"objects\": [\n";
  for (int g = 0; g < kComponents / 10; ++g) {
    s += g ? ",\n" : "";
    s += "{\"name\": \"Group" + std::to_string(g) + "\", \"transform\": {\"position\": [" +
         std::to_string(g * 3) + ", 0, 0]}, \"children\": [";
    for (int i = 0; i < 9; ++i) {
      s += i ? ", " : "";
      s += "{\"name\": \"Item" + std::to_string(i) + "\", \"transform\": {\"position\": [0, " +
           std::to_string(i) + ".5, 2], \"rotation\": [0, " + std::to_string(i * 10) +
           ", 0]}, \"components\": [{\"type\": \"Spinner\", \"speed\": " + std::to_string(i) +
           ".25, \"label\": \"item\"}]}";
    }
    s += "]}";
  }
  return s + "\n]}\n";
}

void BM_LoadScene5000Objects(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "sb_bench_core_assets";
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Big.json") << bigScene();
  sb::MemoryStore store;
  sb::World world(store, sb::sceneFiles());
  world.log().setEcho(false);
  world.registry().add<Spinner>();
  world.setAssetsDir(dir.string());
  std::string errors;
  for (auto _ : state) {
    if (!world.loadSceneNow("Big", &errors)) {
      state.SkipWithError(errors.c_str());
      break;
    }
  }
  state.counters["objects"] = double(world.objects().size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
