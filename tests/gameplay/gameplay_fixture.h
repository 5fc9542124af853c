#pragma once
// A small gameplay scene built in code: four trains (engine with follower, body, controller,
// crash children and camera mount; wagons with positioners), ten city and ten forest levels on
// straight 1000-unit tracks, the camera, the driving canvas, the pause panel, the loading overlay
// and the three train sounds. Scene loads go to a temporary assets folder of empty scenes, so a
// test can see which scene was loaded.

#include <array>
#include <string>
#include <vector>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/train_controller.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/ui/slider.h"
#include "test_support.h"

namespace gptest {

constexpr float kFrame = sbtest::kFrame;

struct Train {
  sb::Object* root = nullptr;
  sb::Object* engine = nullptr;
  sb::PathFollower* follower = nullptr;
  sb::Rigidbody* body = nullptr;
  game::TrainController* controller = nullptr;
  std::vector<sb::Object*> wagons;
};

struct Level {
  sb::Object* object = nullptr;
  game::LevelLines* lines = nullptr;
  sb::Path* path = nullptr;
};

// Only the world and the engine types, no scene.
struct BareWorld {
  BareWorld();
  ~BareWorld();
  void frames(int n, float dt = kFrame);
  // Lines of the log equal to `line` since the world began.
  size_t logCount(const std::string& line) const;
  sb::Object& make(const std::string& name, sb::Object* parent = nullptr,
                   glm::vec3 position = glm::vec3(0.0f));

  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};
  sb::AudioModule* audio = nullptr;
  std::string assetsDir;
};

struct GameScene : BareWorld {
  // Wagon counts of trains 0..3.
  explicit GameScene(std::array<int, 4> wagonCounts = {5, 2, 3, 2});

  // Stored mode, level and train, as the menus leave them.
  void playCity(int level, int train);
  void playForest(int level, int train);
  // The first frame: set-up runs.
  void begin() { frames(1); }

  game::GameManager* gm = nullptr;
  std::array<Train, 4> trains;
  std::vector<Level> city, forest;
  sb::Object* camera = nullptr;
  sb::Object* canvas = nullptr;
  sb::Object* pausePanel = nullptr;
  sb::Object* loading = nullptr;
  sb::Slider* slider = nullptr;
  sb::AudioSource* horn = nullptr;
  sb::AudioSource* running = nullptr;
  sb::AudioSource* brake = nullptr;

 private:
  Train makeTrain(int index, int wagons);
  Level makeLevel(const std::string& name);
};

}  // namespace gptest
