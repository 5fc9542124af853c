// The levels as a player meets them: the autopilot completes every level of both modes with every
// train, and a wrong turn, a fast arrival or running the crossing early ends a level as the rules
// of the track say.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "autopilot.h"
#include "game.h"
#include "gameplay/driver_aids.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/reduce_speed_indicator.h"
#include "gameplay/train_controller.h"
#include "platform/app/app.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "test_support.h"

namespace game {
namespace {

struct Level {
  bool city;
  int number;
  int train;
  std::string name() const {
    return std::string(city ? "City" : "Forest") + std::to_string(number) + "Train" +
           std::to_string(train);
  }
};

// A headless game with the chosen level loaded, as the menus would leave it.
class Drive {
 public:
  explicit Drive(const Level& level) {
    save_ = std::filesystem::temp_directory_path() /
            ("sb-level-" + level.name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(save_);
    sb::Options options;
    options.headless = true;
    options.saveDir = save_.string();
    app_ = std::make_unique<sb::App>(options, hooks());
    std::string error;
    ok_ = app_->start(error);
    EXPECT_TRUE(ok_) << error;
    if (!ok_) return;
    app_->world().log().setEcho(false);
    sb::Store& store = app_->world().store();
    store.setInt(level.city ? "CityMode" : "ForestMode", 1);
    store.setInt(level.city ? "CityLevel" : "ForestLevel", level.number);
    store.setInt("Train", level.train);
    ok_ = app_->world().loadSceneNow("GamePlay", &error);
    EXPECT_TRUE(ok_) << error;
    app_->step();  // set-up runs in the first frame
  }
  ~Drive() {
    app_.reset();
    std::filesystem::remove_all(save_);
  }

  bool ok() const { return ok_; }
  sb::World& world() { return app_->world(); }
  sb::App& app() { return *app_; }
  GameManager& manager() { return *world().findObjectOfType<GameManager>(); }

  // Drives until the level ends or `seconds` of game time pass; true when it ended.
  bool run(Autopilot::Mistake mistake, double seconds = 900.0) {
    Autopilot pilot(*app_, mistake);
    std::string why;
    if (!pilot.begin(why)) {
      ADD_FAILURE() << why;
      return false;
    }
    const long frames = static_cast<long>(seconds * 60);
    for (long i = 0; i < frames && !pilot.finished(); ++i) {
      pilot.control();
      app_->step();
      if (stopCondition_ && stopCondition_()) return false;
    }
    return pilot.finished();
  }
  void stopWhen(std::function<bool()> c) { stopCondition_ = std::move(c); }
  std::string outcome() { return world().store().getString("GameOver"); }

 private:
  std::filesystem::path save_;
  std::unique_ptr<sb::App> app_;
  std::function<bool()> stopCondition_;
  bool ok_ = false;
};

#ifdef SB_SHORT_SWEEP
constexpr int kTrainsPerLevel = 1;
constexpr int kMistakeLevels = 3;
#else
constexpr int kTrainsPerLevel = 4;
constexpr int kMistakeLevels = 10;
#endif

std::vector<Level> everyLevelAndTrain() {
  std::vector<Level> out;
  for (bool city : {true, false})
    for (int n = 1; n <= 10; ++n)
      for (int t = 0; t < kTrainsPerLevel; ++t)
        out.push_back({city, n, kTrainsPerLevel == 4 ? t : n % 4});
  return out;
}

std::vector<Level> everyLevel() {
  std::vector<Level> out;
  for (bool city : {true, false})
    for (int n = 1; n <= kMistakeLevels; ++n) out.push_back({city, n, n % 4});
  return out;
}

std::string nameOf(const ::testing::TestParamInfo<Level>& info) {
  return info.param.name();
}

class Completes : public ::testing::TestWithParam<Level> {};

TEST_P(Completes, WithAGentleStop) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  ASSERT_TRUE(d.run(Autopilot::Mistake::None)) << "the level did not end";
  EXPECT_EQ(d.outcome(), "LevelComplete");
  // The result screen follows two seconds later.
  for (int i = 0; i < 119; ++i) d.world().frame(sbtest::kFrame);
  EXPECT_EQ(d.world().activeSceneName(), "GamePlay");
  d.world().frame(sbtest::kFrame);
  EXPECT_EQ(d.world().activeSceneName(), "GameOver");
}

INSTANTIATE_TEST_SUITE_P(EveryLevelAndTrain, Completes, ::testing::ValuesIn(everyLevelAndTrain()),
                         nameOf);

class Mistakes : public ::testing::TestWithParam<Level> {};

TEST_P(Mistakes, AFastArrivalFails) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  ASSERT_TRUE(d.run(Autopilot::Mistake::RushTheStop));
  EXPECT_EQ(d.outcome(), "LevelFailed");
}

// A wrong turn never leaves the level standing: it carries the train to a wreck, or stops it at
// the switch and fails the level a few seconds later; either way the cause is a wrong turn.
TEST_P(Mistakes, AMissedJunctionFailsTheLevelAsAWrongTurn) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  sb::Object* engine = d.manager().engine("test");
  ASSERT_NE(engine, nullptr);
  auto* controller = engine->getComponent<TrainController>();
  sb::PathFollower* follower = d.manager().engineFollower("test");
  ASSERT_NE(follower, nullptr);
  d.stopWhen([&] { return !follower->enabled(); });
  ASSERT_FALSE(d.run(Autopilot::Mistake::MissJunctions)) << "the level ended before a junction";
  const bool walk = controller->moving();
  const int seconds = walk ? 60 : 4;  // a walk crawls down the branch, a stop stands
  for (int i = 0; i < 60 * seconds && !controller->levelEnded(); ++i)
    d.world().frame(sbtest::kFrame);
  ASSERT_TRUE(controller->levelEnded())
      << (walk ? "the walk never reached its wreck" : "the stopped train was left standing");
  EXPECT_EQ(d.outcome(), "LevelFailed");
  EXPECT_EQ(d.world().store().getString("FailCause"), "WrongTurn");
}

// On a wrong-turn walk the wagons go where the engine goes: each keeps its distance from the
// engine all the way down the branch (they are not left on the main line).
TEST_P(Mistakes, AWrongTurnWalkTakesTheWholeTrain) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  sb::Object* engine = d.manager().engine("test");
  ASSERT_NE(engine, nullptr);
  auto* controller = engine->getComponent<TrainController>();
  sb::PathFollower* follower = d.manager().engineFollower("test");
  d.stopWhen([&] { return controller->moving() || !follower->enabled(); });
  d.run(Autopilot::Mistake::MissJunctions);
  if (!controller->moving()) GTEST_SKIP() << "the first wrong turn here stops the train";
  // Where each wagon sits relative to the engine: the walk only moves the engine, so the
  // wagons keep these places exactly when they ride along.
  std::vector<glm::vec3> offsets;
  const auto& wagons = d.manager().wagons();
  for (const auto& w : wagons)
    offsets.push_back(w->transform().position() - engine->transform().position());
  for (int i = 0; i < 60 * 40 && !controller->levelEnded(); ++i) {
    d.world().frame(sbtest::kFrame);
    for (size_t k = 0; k < wagons.size(); ++k) {
      const glm::vec3 offset = wagons[k]->transform().position() - engine->transform().position();
      ASSERT_LT(glm::length(offset - offsets[k]), 0.5f)
          << "wagon " << k << " left the train after " << i + 1 << " frames";
    }
  }
  EXPECT_EQ(d.outcome(), "LevelFailed") << "the walk ends at the wreck point";
}

TEST_P(Mistakes, RunningTheCrossingEarlyShowsTheCrossingAccident) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  LevelLines* level = d.manager().currentLevel("test");
  ASSERT_NE(level, nullptr);
  if (!level->crossAccidentCameraPoint) GTEST_SKIP() << "this level has no level crossing";
  sb::Object* camera = d.manager().mainCamera.get();
  ASSERT_NE(camera, nullptr);
  d.stopWhen([&] { return camera->parent() == nullptr; });
  d.run(Autopilot::Mistake::RunTheCrossing);
  ASSERT_EQ(camera->parent(), nullptr)
      << "the camera never left the train; the level ended with \"" << d.outcome()
      << "\", the train hit a car: " << d.manager().isTrainCollided;
  const glm::vec3 at = camera->transform().position();
  const glm::vec3 point = level->crossAccidentCameraPoint->transform().position();
  EXPECT_LT(glm::length(at - point), 0.01f);
  EXPECT_FALSE(d.manager().canvas->activeSelf()) << "the controls stay up after the accident";
}

// Along the track, where the speed warnings and zones of the loaded level lie (metres).
struct Warnings {
  std::vector<double> headsUps;    // ReduceSpeedIndicator volumes
  std::vector<double> zoneStarts;  // the near edges of the "ReduceSpeed" volumes
};

Warnings placeWarnings(GameManager& gm, const sb::Path& path) {
  Warnings w;
  LevelLines* level = gm.currentLevel("test");
  if (!level) return w;
  std::vector<sb::Object*> stack{&level->object()};
  while (!stack.empty()) {
    sb::Object* o = stack.back();
    stack.pop_back();
    for (size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    auto* box = o->getComponent<sb::BoxCollider>();
    if (!box || !o->activeInHierarchy()) continue;
    const double at = path.distanceAt(path.nearestFraction(o->transform().position()));
    if (o->getComponent<ReduceSpeedIndicator>()) w.headsUps.push_back(at);
    if (o->compareTag("ReduceSpeed")) w.zoneStarts.push_back(at - 0.5 * box->size().z);
  }
  return w;
}

// How far the train runs while a driver at full speed reacts to the warning (1.5 s) and then
// brakes to the limit, with the scene's own smoothing and brake (the slider falls 5 per second).
double brakingRoom(const GameManager& gm, float fullSpeed, float limit) {
  double room = 1.5 * fullSpeed;
  float slider = fullSpeed, speed = fullSpeed;
  for (int frame = 0; speed > limit && frame < 60 * 60; ++frame) {
    slider = std::max(0.0f, slider - 5.0f / 60.0f);
    speed += (slider - speed) * std::clamp(gm.smoothSpeed, 0.0f, 1.0f);
    room += speed / 60.0;
  }
  return room;
}

class Signs : public ::testing::TestWithParam<Level> {};

// Every speed warning comes early enough that a driver at full speed who brakes when it shows is
// down to the limit when the zone begins.
TEST_P(Signs, TheSpeedWarningLeavesRoomToBrakeFromFullSpeed) {
  Drive d(GetParam());
  ASSERT_TRUE(d.ok());
  sb::PathFollower* follower = d.manager().engineFollower("test");
  ASSERT_NE(follower, nullptr);
  ASSERT_NE(follower->path(), nullptr);
  const Warnings w = placeWarnings(d.manager(), *follower->path());
  ASSERT_FALSE(w.headsUps.empty()) << "every level has a station, and a speed zone before it";
  const double room = brakingRoom(d.manager(), d.manager().trainSlider->maxValue(), 10.0f);
  for (double at : w.headsUps) {
    double zone = 1e18;
    for (double z : w.zoneStarts)
      if (z > at) zone = std::min(zone, z);
    ASSERT_LT(zone, 1e17) << "a warning at " << at << " m with no zone after it";
    EXPECT_GE(zone - at, room) << "the warning at " << at << " m comes " << zone - at
                               << " m before its zone; braking from full speed takes " << room;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Signs, ::testing::ValuesIn(everyLevel()), nameOf);

// The driving screen's aids on city 1 (a right junction, a crossing, the station's speed zone),
// driven by a careful player: the station's distance falls, the limit is told ahead and inside
// the zone, the junction cue says which button and lights it while it must be held, the crossing
// says WAIT and then CLEAR; and each hazard's hint comes once, never again on a second run.
TEST(DriverAidsOnCity1, TellWhatComesAndWhatToDo) {
  Drive d({true, 1, 0});
  ASSERT_TRUE(d.ok());
  auto* aids = d.world().findObjectOfType<DriverAids>();
  ASSERT_NE(aids, nullptr);
  d.world().frame(sbtest::kFrame);
  const auto text = [](const sb::Ref<sb::Text>& t) { return t ? t->text : std::string(); };
  EXPECT_EQ(text(aids->stationText).rfind("\u25a0 STATION ", 0), 0u) << text(aids->stationText);
  EXPECT_NE(text(aids->stationText).find("km"), std::string::npos) << text(aids->stationText);
  const glm::vec3 unlit = aids->rightButton->color;
  std::set<std::string> seen;
  bool litWhileHolding = true, hintShown = false;
  Autopilot pilot(d.app());
  std::string why;
  ASSERT_TRUE(pilot.begin(why)) << why;
  for (int i = 0; i < 60 * 900 && !pilot.finished(); ++i) {
    pilot.control();
    d.world().frame(sbtest::kFrame);
    const std::string cue = aids->junctionPanel->activeSelf() ? text(aids->junctionCue) : "";
    if (cue.rfind("HOLD RIGHT", 0) == 0) {
      seen.insert("hold right");
      litWhileHolding = litWhileHolding && aids->rightButton->color != unlit;
    }
    if (cue.rfind("JUNCTION RIGHT", 0) == 0) seen.insert("junction ahead");
    const std::string limit = text(aids->limitText), crossing = text(aids->crossingText);
    if (limit.find(" in ") != std::string::npos) seen.insert("limit ahead");
    if (limit == "\u25ef LIMIT 36 km/h") seen.insert("limit here");
    if (crossing.find("WAIT") != std::string::npos) seen.insert("crossing wait");
    if (crossing.find("CLEAR") != std::string::npos) seen.insert("crossing clear");
    hintShown = hintShown || aids->hintPanel->activeSelf();
  }
  EXPECT_EQ(d.outcome(), "LevelComplete");
  for (const char* what : {"junction ahead", "hold right", "limit ahead", "limit here",
                           "crossing wait", "crossing clear"})
    EXPECT_TRUE(seen.count(what)) << "never told: " << what;
  EXPECT_TRUE(litWhileHolding) << "the right button was not lit while it had to be held";
  EXPECT_EQ(aids->rightButton->color, unlit) << "the button stays lit after the junction";
  EXPECT_TRUE(hintShown);
  EXPECT_EQ(d.world().store().getInt("HintsSeen"), 15) << "a hint for each of the four hazards";
  // A second run of the same level: no hint again.
  std::string error;
  ASSERT_TRUE(d.world().loadSceneNow("GamePlay", &error)) << error;
  d.world().frame(sbtest::kFrame);
  aids = d.world().findObjectOfType<DriverAids>();
  Autopilot again(d.app());
  ASSERT_TRUE(again.begin(why)) << why;
  for (int i = 0; i < 60 * 900 && !again.finished(); ++i) {
    again.control();
    d.world().frame(sbtest::kFrame);
    ASSERT_FALSE(aids->hintPanel->activeSelf()) << "a hint came back";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Mistakes, ::testing::ValuesIn(everyLevel()), nameOf);

}  // namespace
}  // namespace game
