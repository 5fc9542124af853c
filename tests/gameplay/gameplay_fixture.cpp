#include "gameplay_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "game.h"
#include "platform/anim/anim_module.h"
#include "platform/anim/register_types.h"
#include "platform/audio/register_types.h"
#include "platform/audio/sound_bank.h"
#include "platform/path/register_types.h"
#include "platform/physics/physics_module.h"
#include "platform/physics/register_types.h"
#include "platform/tween/register_types.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/register_types.h"
#include "platform/ui/ui_module.h"
#include "test_support.h"

namespace gptest {

namespace {

// "horn" lasts 1 s; "running", "brake" and the crossing's "bell" loop.
std::unique_ptr<sb::SoundBank> testBank() {
  // The four sounds share one recipe; looping is a setting of the AudioSource that plays the clip,
  // not of the bank. The ".json" belongs to the recipe's file name only: clips are looked up as
  // "horn", without it.
  auto bank = std::make_unique<sb::SoundBank>();
  std::string error;
  for (const char* name : {"horn", "running", "brake", "bell"})
    EXPECT_TRUE(
        bank->addRecipe(R"({"kind": "effect", "length": 1.0, "layers": [{"freqs": [440]}]})",
                        std::string(name) + ".json", error))
        << error;
  return bank;
}

}  // namespace

BareWorld::BareWorld() {
  world.log().setEcho(false);
  sb::registerPathTypes(world.registry());
  sb::registerPhysicsTypes(world.registry());
  sb::registerTweenTypes(world.registry());
  sb::registerAnimTypes(world.registry());
  sb::registerAudioTypes(world.registry());
  sb::registerUiTypes(world.registry());
  game::registerGameplayTypes(world.registry());
  world.addModule(std::make_unique<sb::PhysicsModule>());
  world.addModule(std::make_unique<sb::TweenModule>());
  world.addModule(std::make_unique<sb::AnimModule>());
  // The world owns the module; audio only points at it and must not outlive the world.
  audio = &world.addModule(
      std::make_unique<sb::AudioModule>(world, sb::AudioOutput::Headless, testBank()));
  // Empty stand-ins for the scenes the gameplay scene leaves for.
  char pattern[] = "/tmp/sb-gameplay-XXXXXX";
  // mkdtemp replaces the X's in place, so the pattern must be a writable array. Each fixture gets
  // its own folder, so tests running side by side don't share files.
  assetsDir = mkdtemp(pattern);
  std::filesystem::create_directories(assetsDir + "/scenes");
  // For GameOver this writes one object named GameOverRoot, so the scenes can be told apart by
  // their root. The temporary stream closes at the end of the statement, which leaves each file
  // complete before the next.
  for (const char* scene : {"GameOver", "GamePlay", "MainMenu"})
    std::ofstream(assetsDir + "/scenes/" + scene + ".json")
        << R"({"objects": [{"name": ")" << scene << R"(Root"}]})";
  // The game's own language tables: the driving screen's texts come from them.
  std::filesystem::create_directory_symlink(sbtest::assetsDir() + "/text", assetsDir + "/text");
  world.setAssetsDir(assetsDir);
}

BareWorld::~BareWorld() {
  // remove_all deletes the "text" symlink itself and doesn't follow it, so the game's real
  // language tables survive.
  std::filesystem::remove_all(assetsDir);
}

void BareWorld::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.frame(dt);
}

size_t BareWorld::logCount(const std::string& line) const {
  size_t n = 0;
  // Counts whole-line matches among the recent lines; a line that merely contains the text adds 0.
  for (const auto& l : const_cast<sb::World&>(world).log().recent()) n += l == line;
  return n;
}

sb::Object& BareWorld::make(const std::string& name, sb::Object* parent, glm::vec3 position) {
  sb::Object& o = world.createObject(name, parent);
  o.transform().setPosition(position);
  return o;
}

GameScene::GameScene(std::array<int, 4> wagonCounts) {
  sb::Object& manager = make("GameManager");
  gm = manager.addComponent<game::GameManager>();
  camera = &make("Main Camera", nullptr, {0, 50, -50});
  canvas = &make("Canvas");
  sb::Object& sliderObject = make("Speed", canvas);
  slider = sliderObject.addComponent<sb::Slider>();
  // The range must cover the speeds the tests set, up to 29.
  slider->setMaxValue(40.0f);
  pausePanel = &make("PausePanel", canvas);
  pausePanel->setActive(false);
  loading = &make("Loading", canvas);
  loading->setActive(false);
  auto sound = [&](const char* name) {
    auto* s = make(name).addComponent<sb::AudioSource>();
    s->setClip(audio->bank().find(name));
    // The horn alone doesn't loop, so it ends by itself after its 1 s.
    s->setLoop(std::string(name) != "horn");
    return s;
  };
  horn = sound("horn");
  running = sound("running");
  brake = sound("brake");

  // makeTrain copies gm into each controller, so the manager must exist by now.
  for (int i = 0; i < 4; ++i) trains[i] = makeTrain(i, wagonCounts[i]);
  // Levels are numbered from 1 but stored from 0: level 3 is city[2].
  for (int i = 1; i <= 10; ++i) city.push_back(makeLevel("City" + std::to_string(i)));
  for (int i = 1; i <= 10; ++i) forest.push_back(makeLevel("Forest" + std::to_string(i)));

  gm->trainSlider = slider;
  gm->mainCamera = camera;
  gm->canvas = canvas;
  gm->pausePanel = pausePanel;
  gm->loading = loading;
  gm->hornSound = horn;
  gm->trainRunningSound = running;
  gm->trainBrakeSound = brake;
  // Each frame closes a tenth of the gap to the slider: from 10 toward 0 the speed goes 9, 8.1,
  // 7.29.
  gm->smoothSpeed = 0.1f;
  for (auto& t : trains) gm->trainsEngine.emplace_back(t.engine);
  std::vector<sb::Ref<sb::Object>>* arrays[4] = {&gm->train1Dabba, &gm->train2Dabba,
                                                 &gm->train3Dabba, &gm->train4Dabba};
  for (int i = 0; i < 4; ++i)
    for (sb::Object* w : trains[i].wagons) arrays[i]->emplace_back(w);
  for (auto& l : city) gm->cityLevels.emplace_back(l.object);
  for (auto& l : forest) gm->forestLevels.emplace_back(l.object);
}

Train GameScene::makeTrain(int index, int wagons) {
  Train t;
  const std::string n = std::to_string(index);
  t.root = &make("Train" + n);
  t.root->setActive(false);
  t.engine = &make("Engine" + n, t.root, {0, 0, 10});
  t.engine->setTag("Train");
  t.follower = t.engine->addComponent<sb::PathFollower>();
  t.body = t.engine->addComponent<sb::Rigidbody>();
  // Kinematic, so gravity and forces don't move the engine away from where its follower or a test
  // puts it.
  t.body->setKinematic(true);
  t.controller = t.engine->addComponent<game::TrainController>();
  t.controller->gameManagerScript = gm;
  make("Crash0", t.engine).setActive(false);
  make("Crash1", t.engine).setActive(false);
  sb::Object& mount = make("CameraMount", t.engine, {0, 3, 6});
  mount.transform().setRotation(glm::angleAxis(0.3f, glm::vec3(1, 0, 0)));
  for (int w = 0; w < wagons; ++w) {
    // Wagons stand 5 units apart behind the engine at z = 10: wagon 0 at 0, wagon 2 at -10.
    sb::Object& wagon = make("Wagon" + n + "_" + std::to_string(w), t.root, {0, 0, -5.0f * w});
    wagon.addComponent<sb::PathPositioner>();
    make("WagonCrash", &wagon).setActive(false);
    t.wagons.push_back(&wagon);
  }
  return t;
}

Level GameScene::makeLevel(const std::string& name) {
  Level l;
  l.object = &make(name);
  l.object->setActive(false);
  sb::Object& track = make(name + "Track", l.object);
  l.path = track.addComponent<sb::Path>();
  // A straight track along +z from the origin, so the distance travelled can be read as z.
  l.path->setPoints({{0, 0, 0}, {0, 0, 1000}});
  l.lines = l.object->addComponent<game::LevelLines>();
  // The crossing's lights and barriers stay unset here; a test that needs them fills them in.
  l.lines->line = l.path;
  return l;
}

void GameScene::playCity(int level, int train) {
  // Both flags are written, so a mode chosen earlier can't stay on beside this one. The level
  // counts from 1, the train from 0.
  store.setInt("CityMode", 1);
  store.setInt("ForestMode", 0);
  store.setInt("CityLevel", level);
  store.setInt("Train", train);
}

void GameScene::playForest(int level, int train) {
  // CityLevel is left as it was, so a test can store a different city level and check that forest
  // mode ignores it.
  store.setInt("CityMode", 0);
  store.setInt("ForestMode", 1);
  store.setInt("ForestLevel", level);
  store.setInt("Train", train);
}

}  // namespace gptest
