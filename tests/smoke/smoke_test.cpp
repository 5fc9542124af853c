// Every scene of the build list and every level, drawn in a real window: 120 frames each, then a
// screenshot that must show a scene — many distinct colours, no single colour filling the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "game.h"
#include "gameplay/driver_aids.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/level_watch.h"
#include "gameplay/look_rotation.h"
#include "gameplay/track_features.h"
#include "menus/train_selection.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/render/render_module.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Shot {
  std::string name;
  std::string scene;
  std::map<std::string, int> keys;  // stored settings before the scene loads
  std::string before;               // a scene played for a while first (the real road)
  std::map<std::string, std::string> strings = {};  // stored strings before the scene loads
  // Played in the scene before the picture is taken (a drive up to a mishap); none: 2 s pass.
  std::function<void(sb::App&)> play = nullptr;
  glm::ivec2 window = {1280, 720};  // the window's size, on the 1280x720 virtual display
};

// Lets `seconds` of game time pass.
void pass(sb::App& app, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) app.world().frame(1.0f / 60.0f);
}

// Brings train `index` into the shop's view (the carousel's right arrow).
std::function<void(sb::App&)> browseTo(int index) {
  return [index](sb::App& app) {
    auto* shop = app.world().findObjectOfType<game::TrainSelection>();
    ASSERT_NE(shop, nullptr);
    for (int i = 0; i < index; ++i) shop->RightBtn();
    pass(app, 0.5f);
  };
}

// Drives at 72 km/h until `shown` holds (at most two minutes), then 10 frames more.
void driveUntil(sb::App& app, const std::function<bool(game::DriverAids&)>& shown) {
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  auto* aids = app.world().findObjectOfType<game::DriverAids>();
  ASSERT_TRUE(gm && aids);
  gm->trainSlider->setValue(20.0f);
  for (int i = 0; i < 60 * 120 && !shown(*aids); ++i) app.world().frame(1.0f / 60.0f);
  ASSERT_TRUE(shown(*aids));
  for (int i = 0; i < 10; ++i) app.world().frame(1.0f / 60.0f);
}

// Drives at 72 km/h, holding no junction button, until the driving screen tells of a mishap.
void driveIntoTheFirstWrongTurn(sb::App& app) {
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  ASSERT_NE(gm, nullptr);
  gm->trainSlider->setValue(20.0f);
  auto* watch = app.world().findObjectOfType<game::LevelWatch>();
  ASSERT_NE(watch, nullptr);
  for (int i = 0; i < 60 * 120 && watch->shown().empty(); ++i) app.world().frame(1.0f / 60.0f);
  for (int i = 0; i < 100; ++i) app.world().frame(1.0f / 60.0f);  // the accident view cuts in
}

std::vector<Shot> shots() {
  std::vector<Shot> out = {{"MainMenu", "MainMenu", {}, ""},
                           {"Selection", "Selection", {{"CityMode", 1}}, ""},
                           {"TrainSelection", "TrainSelection", {}, ""},
                           {"CutScene", "CutScene", {}, ""},
                           {"GameOver", "GameOver", {}, ""}};
  for (const char* mode : {"City", "Forest"})
    for (int level = 1; level <= 10; ++level)
      out.push_back({std::string(mode) + "Level" + std::to_string(level),
                     "GamePlay",
                     {{std::string(mode) + "Mode", 1},
                      {std::string(mode) + "Level", level},
                      {"Train", level % 4}},
                     ""});
  // The result screen's two outcomes with what they say, and the grid with stars and done marks.
  out.push_back({"GameOverWrongTurn",
                 "GameOver",
                 {{"CityMode", 1}, {"CityLevel", 2}},
                 "",
                 {{"GameOver", "LevelFailed"}, {"FailCause", "WrongTurn"}}});
  out.push_back({"GameOverStars",
                 "GameOver",
                 {{"CityMode", 1},
                  {"CityLevel", 2},
                  {"UnlockedCityLevel", 2},
                  {"LastStars", 2},
                  {"LastStopKmh", 24},
                  {"LastOverLimitTenths", 12},
                  {"LastCrossings", 1},
                  {"LastCrossingsWaited", 1},
                  {"BestStarsCity2", 3}},
                 "",
                 {{"GameOver", "LevelComplete"}}});
  out.push_back({"SelectionStars",
                 "Selection",
                 {{"CityMode", 1},
                  {"UnlockedCityLevel", 4},
                  {"BestStarsCity1", 3},
                  {"BestStarsCity2", 2},
                  {"BestStarsCity3", 1}},
                 ""});
  // A wrong turn at city 1's first junction: the accident view with the notice and the pause
  // button, the controls gone.
  out.push_back({"CityLevel1WrongTurn",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 1}},
                 "",
                 {},
                 driveIntoTheFirstWrongTurn});
  // The driver aids on the first level: the first hint, then the junction cue counting down.
  out.push_back(
      {"CityLevel1Hint", "GamePlay", {{"CityMode", 1}, {"CityLevel", 1}}, "", {}, [](sb::App& app) {
         driveUntil(app, [](game::DriverAids& a) { return a.hintPanel->activeSelf(); });
       }});
  out.push_back({"CityLevel1HoldRight",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 1}},
                 "",
                 {},
                 [](sb::App& app) {
                   driveUntil(app, [](game::DriverAids& a) {
                     return a.junctionCue->text.rfind("HOLD", 0) == 0;
                   });
                 }});
  // Running city 2's crossing at speed (both junction buttons held): the crossing view and its
  // notice at once.
  out.push_back({"CityLevel2RanCrossing",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 2}},
                 "",
                 {},
                 [](sb::App& app) {
                   auto* gm = app.world().findObjectOfType<game::GameManager>();
                   ASSERT_NE(gm, nullptr);
                   // Start just before the crossing's start volume, to keep the drive short.
                   sb::PathFollower* follower = gm->engineFollower("smoke");
                   ASSERT_TRUE(follower && follower->path());
                   game::LevelLines* level = gm->currentLevel("smoke");
                   ASSERT_NE(level, nullptr);
                   for (const auto& f :
                        game::placeTrackFeatures(*follower->path(), level->object()))
                     if (f.kind == game::TrackFeature::Kind::CrossingStop)
                       follower->setStartPosition(follower->path()->fractionAt(f.from - 240.0));
                   gm->trainSlider->setValue(20.0f);
                   follower->setFollowSpeed(20.0f);
                   auto* watch = app.world().findObjectOfType<game::LevelWatch>();
                   for (int i = 0; i < 60 * 40 && watch->shown().empty(); ++i)
                     app.world().frame(1.0f / 60.0f);
                   EXPECT_EQ(watch->shown(), "You ran the crossing");
                   for (int i = 0; i < 30; ++i) app.world().frame(1.0f / 60.0f);
                 }});
  // The chase camera at the narrowest, the usual and the widest landscape aspect, on the move.
  for (const auto& [name, size] :
       {std::pair{"4x3", glm::ivec2(960, 720)}, std::pair{"16x9", glm::ivec2(1280, 720)},
        std::pair{"21x9", glm::ivec2(1260, 540)}})
    out.push_back({std::string("ChaseCamera") + name,
                   "GamePlay",
                   {{"ForestMode", 1}, {"ForestLevel", 2}, {"Train", 0}},
                   "",
                   {},
                   [](sb::App& app) {
                     auto* gm = app.world().findObjectOfType<game::GameManager>();
                     ASSERT_NE(gm, nullptr);
                     gm->trainSlider->setValue(12.0f);
                     pass(app, 6.0f);
                   },
                   size});
  // Each train in the shop and in the cut-scene's two train shots (alongside, then the cab).
  for (int t = 0; t < 4; ++t) {
    const std::string n = std::to_string(t);
    out.push_back({"TrainSelection" + n, "TrainSelection", {}, "", {}, browseTo(t)});
    out.push_back({"CutSceneTrain" + n, "CutScene", {{"Train", t}}, "", {}, [](sb::App& app) {
                     pass(app, 5.0f);
                   }});
    out.push_back({"CutSceneCab" + n, "CutScene", {{"Train", t}}, "", {}, [](sb::App& app) {
                     pass(app, 15.0f);
                   }});
  }
  // Where a level crossing's road ends, seen from above the road: it leads somewhere.
  for (const auto& [name, mode] :
       {std::pair{"CityLevel2RoadEnd", "City"}, std::pair{"ForestLevel3RoadEnd", "Forest"}})
    out.push_back({name,
                   "GamePlay",
                   {{std::string(mode) + "Mode", 1},
                    {std::string(mode) + "Level", std::string(mode) == "City" ? 2 : 3}},
                   "",
                   {},
                   [](sb::App& app) {
                     auto* gm = app.world().findObjectOfType<game::GameManager>();
                     ASSERT_NE(gm, nullptr);
                     game::LevelLines* level = gm->currentLevel("smoke");
                     ASSERT_TRUE(level && level->cross1);
                     const sb::Transform& barrier = level->cross1->transform();
                     const glm::vec3 across = -barrier.right();
                     const glm::vec3 end = barrier.position() + across * 154.0f;
                     sb::Object* camera = gm->mainCamera.get();
                     camera->setParent(nullptr);
                     const glm::vec3 eye = end - across * 45.0f + glm::vec3(8, 20, 0);
                     camera->transform().setPosition(eye);
                     camera->transform().setRotation(*game::lookRotation(end - eye));
                     pass(app, 0.2f);
                   }});
  // A tall window: the train stays whole in the shop and the cut-scene.
  out.push_back({"TrainSelectionTall", "TrainSelection", {}, "", {}, browseTo(1), {540, 720}});
  out.push_back({"CutSceneTrainTall",
                 "CutScene",
                 {{"Train", 1}},
                 "",
                 {},
                 [](sb::App& app) { pass(app, 5.0f); },
                 {540, 720}});
  // As a player gets there: from the main menu (its survivors come along) into a level.
  out.push_back(
      {"CityLevel2FromTheMenu", "GamePlay", {{"CityMode", 1}, {"CityLevel", 2}}, "MainMenu"});
  return out;
}

struct Picture {
  size_t distinctColours = 0;
  double largestShare = 1.0;  // the share of the frame taken by its most common colour
};

Picture look(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  Picture p;
  if (!data) return p;
  std::map<uint32_t, size_t> counts;
  for (int i = 0; i < w * h; ++i)
    ++counts[(data[i * 3] << 16) | (data[i * 3 + 1] << 8) | data[i * 3 + 2]];
  stbi_image_free(data);
  size_t most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  p.distinctColours = counts.size();
  p.largestShare = static_cast<double>(most) / (static_cast<double>(w) * h);
  return p;
}

class Smoke : public ::testing::TestWithParam<Shot> {};

TEST_P(Smoke, DrawsTheScene) {
  const Shot& shot = GetParam();
  const char* outEnv = std::getenv("SB_SMOKE_OUT");
  const std::filesystem::path out = outEnv ? outEnv : "shots";
  std::filesystem::create_directories(out);
  const std::filesystem::path save = out / ("save-" + shot.name);
  std::filesystem::remove_all(save);

  sb::Options options;
  options.saveDir = save.string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  sb::Window* window = app.world().module<sb::RenderModule>()->window();
  ASSERT_NE(window, nullptr);
  window->setSize(shot.window);
  for (int i = 0; i < 200 && window->drawableSize() != shot.window; ++i)
    app.world().frame(1.0f / 60.0f);
  ASSERT_EQ(window->drawableSize(), shot.window);
  if (!shot.before.empty()) {
    ASSERT_TRUE(app.world().loadSceneNow(shot.before, &error)) << error;
    for (int i = 0; i < 60; ++i) app.world().frame(1.0f / 60.0f);
  }
  for (const auto& [key, value] : shot.keys) app.world().store().setInt(key, value);
  for (const auto& [key, value] : shot.strings) app.world().store().setString(key, value);
  ASSERT_TRUE(app.world().loadSceneNow(shot.scene, &error)) << error;
  for (int i = 0; i < 120; ++i) app.world().frame(1.0f / 60.0f);
  if (shot.play) shot.play(app);

  const std::string png = (out / (shot.name + ".png")).string();
  ASSERT_TRUE(app.screenshot(png, error)) << error;
  const Picture p = look(png);
  EXPECT_GE(p.distinctColours, 200u) << png << " looks blank";
  EXPECT_LT(p.largestShare, 0.85) << png << " is one flat fill";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Smoke, ::testing::ValuesIn(shots()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
