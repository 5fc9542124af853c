#pragma once
// The game as the driving-frame figures measure it: the whole headless game with a fresh save,
// put on a level with the throttle open. Shared by bench_gameplay (Google Benchmark, native)
// and driving_frame (plain timing, built natively and for WebAssembly, for the side-by-side).

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game.h"
#include "gameplay/game_manager.h"
#include "gameplay/run_journal.h"
#include "platform/app/engine_backends.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/replay/journal_recorder.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/save_store.h"
#include "platform/ui/slider.h"
#include "state/build_list.h"
#include "state/stored_keys.h"
#include "test_support.h"

namespace sbbench {

constexpr int kWarmUpFrames = 120;    // 2 s: every sound started, every lookup cached
constexpr int kMeasuredFrames = 600;  // 10 s of driving, well short of any level's end

using sbtest::assetsDir;

// The game as `switchback --headless` builds it, with a fresh save of its own, journaling its level
// runs as the game does (the recorder is the world's frame tap unless a benchmark puts its own).
struct DrivingGame {
  DrivingGame() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb_bench_XXXXXX").string();
    if (mkdtemp(pattern.data())) saveDir = pattern;
    store = sb::openSaveStore(saveDir, [](const std::string&) {});
    world = std::make_unique<sb::World>(*store, sb::sceneFiles());
    world->log().setEcho(false);
    world->setAssetsDir(assetsDir());
    world->setBuildList(game::buildList());
    sb::EngineBackends::registerTypes(world->registry());
    game::hooks().registerTypes(world->registry());
    backends = std::make_unique<sb::EngineBackends>(*world);
    sb::EngineBackends::Settings settings;
    settings.windowed = false;
    settings.saveDir = saveDir;
    ok = backends->install(settings, error);
    recorder = std::make_unique<sb::JournalRecorder>(hooks, "");
    world->setFrameTap(recorder.get());
  }
  ~DrivingGame() {
    world->setFrameTap(nullptr);
    backends.reset();
    world.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
  }

  // The menus' choice of level and train, then the scene, then the throttle open: the train
  // accelerates for `warmUp` frames before anything is measured.
  // The menus' choice, as they store it.
  void choose(bool city, int level, int train) {
    store->setInt(game::stored::kCityMode, city ? 1 : 0);
    store->setInt(game::stored::kForestMode, city ? 0 : 1);
    store->setInt(city ? game::stored::kCityLevel : game::stored::kForestLevel, level);
    store->setInt(game::stored::kTrain, train);
  }

  bool drive(bool city, int level, int train, int warmUp) {
    choose(city, level, train);
    if (!world->loadSceneNow("GamePlay", &error)) return false;
    world->frame(sb::World::kFrameStep);  // set-up runs
    manager = world->findObjectOfType<game::GameManager>();
    if (!manager || !manager->trainSlider) {
      error = "GamePlay has no GameManager with a speed slider";
      return false;
    }
    sb::Slider* slider = manager->trainSlider.get();
    slider->setValue(slider->maxValue() * 0.6f);
    for (int i = 0; i < warmUp; ++i) world->frame(sb::World::kFrameStep);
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
  sb::JournalHooks hooks = game::journalHooks();
  std::unique_ptr<sb::JournalRecorder> recorder;
  game::GameManager* manager = nullptr;
  bool ok = false;
  std::string error;
};

}  // namespace sbbench
