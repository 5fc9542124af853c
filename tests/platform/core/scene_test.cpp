// Scenes: the build list, loading at the end of the frame, asynchronous loads, survivors.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_components.h"

using sbtest::journal;
using sbtest::Recorder;
using sbtest::Singleton;
using sbtest::TestWorld;

namespace {

// A temporary assets folder with scene files written by the test.
struct Assets {
  Assets() {
    dir = std::filesystem::temp_directory_path() /
          ("sb-scenes-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
  }
  ~Assets() { std::filesystem::remove_all(dir); }
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream(dir / rel) << text;
  }
  std::filesystem::path dir;
};

const char* kMenu = R"({"objects": [
  {"name": "Music", "components": [{"type": "Singleton"}]},
  {"name": "MenuThing", "components": [{"type": "Recorder", "quietUpdates": true}]}]})";
const char* kPlay = R"({"objects": [
  {"name": "PlayThing", "components": [{"type": "Recorder", "quietUpdates": true}]}]})";

// A build list as a game hands it over.
const std::vector<std::string> kBuildList = {"MainMenu", "Selection", "TrainSelection",
                                             "CutScene", "GamePlay",  "GameOver"};

// The main menu loaded, and a second scene ready on disk to go to.
class FromTheMenu : public ::testing::Test {
 protected:
  void start(const char* next, const char* text = kPlay) {
    assets.write("scenes/MainMenu.json", kMenu);
    assets.write(std::string("scenes/") + next + ".json", text);
    t.world.setAssetsDir(assets.dir.string());
    t.world.setBuildList(kBuildList);
    ASSERT_TRUE(t.world.loadSceneNow("MainMenu"));
  }
  Assets assets;
  TestWorld t;
};

}  // namespace

TEST(Scenes, BuildListIndices) {
  TestWorld t;
  EXPECT_EQ(t.world.buildIndexOf("MainMenu"), -1) << "a world knows no scene until it is told";
  t.world.setBuildList(kBuildList);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.world.buildIndexOf(kBuildList[size_t(i)]), i);
  EXPECT_EQ(t.world.buildIndexOf("Nope"), -1);
  EXPECT_EQ(t.world.buildIndexOf("mainmenu"), -1) << "names are case-sensitive";
}

TEST_F(FromTheMenu, ASceneOutsideTheBuildListLoadsWithIndexMinusOne) {
  start("Workshop");
  t.world.loadScene("Workshop");
  t.frames(1);
  EXPECT_EQ(t.world.activeSceneName(), "Workshop");
  EXPECT_EQ(t.world.activeSceneIndex(), -1);
}

TEST_F(FromTheMenu, LoadHappensAtTheEndOfTheFrame) {
  start("GamePlay");
  EXPECT_EQ(t.world.activeSceneIndex(), 0);
  t.frames(1);
  t.world.loadScene("GamePlay");
  EXPECT_NE(t.world.findObject("MenuThing"), nullptr);
  EXPECT_EQ(t.world.activeSceneName(), "MainMenu");
  journal().clear();
  t.frames(1);
  // The old scene's objects are destroyed first, then the new ones are created, woken and
  // started (before the frame is drawn, so the new scene is never drawn as built).
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"MenuThing.disable", "MenuThing.destroy", "PlayThing.awake",
                                      "PlayThing.enable", "PlayThing.start"}));
  EXPECT_EQ(t.world.activeSceneIndex(), 4);
  EXPECT_EQ(t.world.findObject("MenuThing"), nullptr);
  EXPECT_NE(t.world.findObject("Music"), nullptr) << "the survivor is gone";
}

TEST_F(FromTheMenu, SingletonSurvivesAReloadOfItsSceneAndTheCopyRemovesItself) {
  start("GamePlay");
  Singleton* first = Singleton::instance;
  ASSERT_NE(first, nullptr);
  t.world.loadScene("GamePlay");
  t.frames(1);
  t.world.loadScene("MainMenu");
  t.frames(2);
  int singletons = 0;
  for (const auto& o : t.world.objects())
    if (o->getComponent<Singleton>()) ++singletons;
  EXPECT_EQ(singletons, 1);
  EXPECT_EQ(Singleton::instance, first);
  EXPECT_EQ(first->loads, 1);
}

TEST_F(FromTheMenu, AsyncLoadFinishesInALaterFrame) {
  start("Selection");
  // Asked for during a frame (as a component's start-up does), it completes in the next one.
  std::shared_ptr<sb::AsyncLoad> load;
  t.recorder("MenuThing")->startRoutine(0.0f, [&] { load = t.world.loadSceneAsync("Selection"); });
  t.frames(1);
  ASSERT_TRUE(load);
  EXPECT_FALSE(load->done);
  EXPECT_EQ(t.world.activeSceneIndex(), 0);
  t.frames(1);
  EXPECT_TRUE(load->done);
  EXPECT_EQ(t.world.activeSceneIndex(), 1);
}

// A gate that holds a scene back (its files still on their way): the load waits with the old
// scene running, asked again each frame, for both kinds of load, and goes ahead once let through.
// The game's word on what the load reads comes with each ask, taken once per requested load (the
// game's state may change between loads, not while one waits).
TEST_F(FromTheMenu, LoadsWaitWhileTheGateHoldsTheirSceneBack) {
  int saidTimes = 0;
  t.world.setSceneNeeds([&](const std::string& name) {
    ++saidTimes;
    if (name != "GamePlay") return std::vector<std::string>{};
    return std::vector<std::string>{"levels/level" + std::to_string(saidTimes) + ".json"};
  });
  for (const bool async : {false, true}) {
    SCOPED_TRACE(async ? "loadSceneAsync" : "loadScene");
    start("GamePlay");
    std::vector<std::string> asked;
    std::vector<std::vector<std::string>> needs;
    bool open = false;
    t.world.setSceneGate([&](const std::string& name, const std::vector<std::string>& files) {
      asked.push_back(name);
      needs.push_back(files);
      return open || name != "GamePlay";
    });
    const int saidBefore = saidTimes;
    std::shared_ptr<sb::AsyncLoad> load;
    if (async)
      load = t.world.loadSceneAsync("GamePlay");
    else
      t.world.loadScene("GamePlay");
    t.frames(3);
    EXPECT_EQ(t.world.activeSceneName(), "MainMenu");
    EXPECT_NE(t.world.findObject("MenuThing"), nullptr);
    EXPECT_GE(asked.size(), 2u) << "asked once and never again";
    if (load) {
      EXPECT_FALSE(load->done);
    }
    open = true;
    t.frames(1);
    EXPECT_EQ(t.world.activeSceneName(), "GamePlay");
    if (load) {
      EXPECT_TRUE(load->done);
    }
    EXPECT_EQ(saidTimes, saidBefore + 1) << "the game was asked more than once for one load";
    const std::vector<std::string> said = {"levels/level" + std::to_string(saidTimes) + ".json"};
    for (const auto& files : needs) EXPECT_EQ(files, said);
    // A scene the gate never holds back loads in the frame it was asked for, with what the game
    // says for it then.
    needs.clear();
    t.world.loadScene("MainMenu");
    t.frames(1);
    EXPECT_EQ(t.world.activeSceneName(), "MainMenu");
    ASSERT_EQ(needs.size(), 1u);
    EXPECT_TRUE(needs[0].empty());
    t.world.setSceneGate(nullptr);
  }
  // Without a gate the game is never asked.
  const int saidBefore = saidTimes;
  t.world.loadScene("GamePlay");
  t.frames(1);
  EXPECT_EQ(t.world.activeSceneName(), "GamePlay");
  EXPECT_EQ(saidTimes, saidBefore);
}

TEST_F(FromTheMenu, FaultyFileLoadsNothingAndTheSceneStays) {
  start("GamePlay", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  t.world.log().mark();
  t.world.loadScene("GamePlay");
  t.frames(1);
  EXPECT_EQ(t.world.activeSceneName(), "MainMenu");
  EXPECT_NE(t.world.findObject("MenuThing"), nullptr);
  EXPECT_EQ(t.world.findObject("X"), nullptr);
  EXPECT_EQ(t.world.log().countSinceMark(
                "GamePlay.json: objects[0].components[0]: unknown component type \"Nope\""),
            1u);
}

TEST(Scenes, AWorldWithoutASceneSourceLoadsNothingAndSaysWhy) {
  sb::MemoryStore store;
  sb::World world(store);
  world.log().setEcho(false);
  std::string errors;
  EXPECT_FALSE(world.loadSceneText(kPlay, "Play.json", &errors));
  EXPECT_EQ(errors, "Play.json: no scene source is set, so no scene can load\n");
  EXPECT_TRUE(world.objects().empty());
  EXPECT_EQ(world.scenesLoaded(), 0u);
}

// What a scene reader relies on: inside World::build nothing wakes and the flags set there are
// only recorded; the roots wake when it ends, each awake() seeing everything that was built.
TEST(Scenes, ABuildWakesItsRootsOnlyWhenItEnds) {
  TestWorld t;
  t.world.build([&] {
    sb::Object& root = t.world.createObject("Root");
    root.addComponent<Recorder>();
    sb::Object& off = t.world.createObject("Off", &root);
    off.addComponent<Recorder>();
    off.setActive(false);
    sb::Object& quiet = t.world.createObject("Quiet", &root);
    quiet.addComponent<Recorder>()->setEnabled(false);
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(root.activeInHierarchy());
    return std::vector<sb::Object*>{&root};
  });
  EXPECT_EQ(journal(), (std::vector<std::string>{"Root.awake", "Root.enable", "Quiet.awake"}));
  EXPECT_FALSE(t.world.findObject("Off")->activeInHierarchy());
  EXPECT_FALSE(t.world.building());
}

TEST_F(FromTheMenu, TimedCallsAndRoutinesEndWithTheirScene) {
  start("GamePlay");
  Recorder* r = t.recorder("MenuThing");
  r->invoke("Ping", 1.0f);
  r->startRoutine(1.0f, [] { journal().push_back("routine"); });
  t.world.loadScene("GamePlay");
  t.frames(120);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "MenuThing.Ping"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "routine"), 0);
}

namespace {

// Reaches the module added before it while shutting down, as the ad overlay leaves the UI.
struct FirstModule : sb::Module {
  bool alive = true;
  ~FirstModule() override { alive = false; }
};
struct SecondModule : sb::Module {
  explicit SecondModule(sb::World& w, bool& sawFirst) : world(w), sawFirst(sawFirst) {}
  ~SecondModule() override {
    FirstModule* first = world.module<FirstModule>();
    sawFirst = first && first->alive;
  }
  sb::World& world;
  bool& sawFirst;
};

}  // namespace

TEST(Modules, ShutDownInReverseOrderWithTheEarlierOnesStillThere) {
  bool sawFirst = false;
  {
    TestWorld t;
    t.world.addModule(std::make_unique<FirstModule>());
    t.world.addModule(std::make_unique<SecondModule>(t.world, sawFirst));
  }
  EXPECT_TRUE(sawFirst);
}
