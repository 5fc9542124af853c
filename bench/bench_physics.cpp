// links: sb_physics sb_scene sb_store
// The physics step while driving: a 4 km track with 200 trigger volumes beside 2,000 static
// boxes (buildings, ground pieces), and one engine with 10 coupled wagons moved along by their
// transforms, each wagon and the engine with a collider and a kinematic body. The engine's
// collider is a trigger, the wagons' are solid. The step's target is in bench/targets.json.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_module.h"
#include "platform/physics/register_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"

namespace {

constexpr float kTrackLength = 4000.0f;
constexpr int kTriggers = 200;
constexpr int kStatics = 2000;
constexpr int kWagons = 10;
constexpr float kWagonGap = 5.0f;
constexpr float kSpeed = 20.0f;  // m/s: 0.4 m a step

// Counts the trigger calls the engine gets, as TrainController would react to them.
class Counter final : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Counter";
  static void describe(sb::TypeBuilder<Counter>&) {}
  void onTriggerEnter(sb::Collider&) override { ++enters; }
  void onTriggerStay(sb::Collider&) override { ++stays; }
  long enters = 0, stays = 0;
};

struct DrivingScene {
  DrivingScene() : world(store, sb::sceneFiles()) {
    world.log().setEcho(false);
    sb::registerPhysicsTypes(world.registry());
    world.registry().add<Counter>();
    physics = &world.addModule(std::make_unique<sb::PhysicsModule>());
    for (int i = 0; i < kStatics; ++i) {
      sb::Object& o = world.createObject("Building");
      const float side = (i % 2 ? 1.0f : -1.0f) * (12.0f + float(i % 7) * 6.0f);
      o.transform().setPosition({side, 2.0f, kTrackLength * float(i) / kStatics});
      o.addComponent<sb::BoxCollider>()->setSize({5, 4, 5});
    }
    for (int i = 0; i < kTriggers; ++i) {
      sb::Object& o = world.createObject("Zone");
      o.setTag(i % 2 ? "ReduceSpeed" : "CrossingStart");
      o.transform().setPosition({0, 1, kTrackLength * (float(i) + 0.5f) / kTriggers});
      auto* c = o.addComponent<sb::BoxCollider>();
      c->setSize({6, 4, 8});
      c->setTrigger(true);
    }
    sb::Object& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, kTrackLength / 2});
    ground.addComponent<sb::BoxCollider>()->setSize({200, 1, kTrackLength + 100});

    for (int i = 0; i <= kWagons; ++i) {
      sb::Object& o = world.createObject(i == 0 ? "Engine" : "Wagon");
      o.setTag(i == 0 ? "Train" : "Untagged");
      auto* c = o.addComponent<sb::BoxCollider>();
      c->setSize({2, 2.5f, 4});
      c->setCenter({0, 1.25f, 0});
      c->setTrigger(i == 0);
      auto* b = o.addComponent<sb::Rigidbody>();
      b->setKinematic(true);
      if (i == 0) counter = o.addComponent<Counter>();
      train.push_back(&o);
    }
    place();
    for (int i = 0; i < 50; ++i) step();  // broadphase settles statics into its fixed tree
  }

  void place() {
    for (size_t i = 0; i < train.size(); ++i)
      train[i]->transform().setPosition({0, 0.1f, distance - kWagonGap * float(i)});
  }

  void step() {
    distance += kSpeed * sb::World::kFixedStep;
    if (distance > kTrackLength) distance = kWagonGap * kWagons;
    place();
    physics->physicsStep(world, sb::World::kFixedStep);
  }

  sb::MemoryStore store;
  sb::World world;
  sb::PhysicsModule* physics = nullptr;
  std::vector<sb::Object*> train;
  Counter* counter = nullptr;
  float distance = kWagonGap * kWagons;
};

void BM_PhysicsStepWhileDriving(benchmark::State& state) {
  DrivingScene scene;
  for (auto _ : state) scene.step();
  state.counters["colliders"] = double(scene.physics->colliderCount());
  state.counters["enters"] = double(scene.counter->enters);
  state.counters["stays"] = double(scene.counter->stays);
}
BENCHMARK(BM_PhysicsStepWhileDriving)->Unit(benchmark::kMicrosecond);

// A WayPoints walker's look-ahead ray among the same colliders.
void BM_RaycastAlongTrack(benchmark::State& state) {
  DrivingScene scene;
  float z = 0;
  for (auto _ : state) {
    z = z > kTrackLength ? 0 : z + 0.4f;
    benchmark::DoNotOptimize(scene.physics->raycast({12, 2.3f, z}, {0.2f, 0, 1}, 100));
  }
}
BENCHMARK(BM_RaycastAlongTrack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
