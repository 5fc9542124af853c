// Every scene of the build list and every level, drawn in a real window: 120 frames each, then a
// screenshot that must show a scene — many distinct colours, no single colour filling the frame —
// with every text on it legible on the smallest phone screen (legibility.h). The states only a tap
// or a key brings up (dialogs, panels, the focus, loading, pause, the speed warning) are shots too.
// The frames on the way to a picture run without being drawn (smoke::drawOnlyPictures): the same
// pictures, without the software renderer drawing minutes of driving that nobody sees.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "game.h"
#include "gameplay/driver_aids.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/level_watch.h"
#include "gameplay/look_rotation.h"
#include "gameplay/track_features.h"
#include "menus/locked_level_note.h"
#include "menus/main_menu.h"
#include "menus/shop_question.h"
#include "menus/train_selection.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

#include "legibility.h"
#include "test_support.h"
#include "window_shot.h"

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
  bool panelCoversAll = false;      // an opaque panel over the whole view (loading, pause)
  bool alsoSmall = false;           // photographed again in a 640x360 window, its texts checked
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

// Puts the train `metres` before the level's first feature of `kind`.
void startBefore(sb::App& app, game::TrackFeature::Kind kind, double metres) {
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  ASSERT_NE(gm, nullptr);
  sb::PathFollower* follower = gm->engineFollower("smoke");
  ASSERT_TRUE(follower && follower->path());
  game::LevelLines* level = gm->currentLevel("smoke");
  ASSERT_NE(level, nullptr);
  for (const auto& f : game::placeTrackFeatures(*follower->path(), level->object()))
    if (f.kind == kind) {
      follower->setStartPosition(follower->path()->fractionAt(f.from - metres));
      return;
    }
  FAIL() << "no such feature on the level";
}

using smoke::frames;

// A key pressed and let go, as the window's events bring it.
void key(sb::App& app, const char* name) {
  app.world().input().push(sb::KeyEvent{name, true});
  frames(app, 1);
  app.world().input().push(sb::KeyEvent{name, false});
  frames(app, 1);
}

// The screens' states that only a tap or a key brings up: the dialogs, the panels, the notes,
// the keyboard's focus, the loading overlay, the pause panel and the speed warning.
void addStates(std::vector<Shot>& out) {
  out.push_back({"MainMenuKeys", "MainMenu", {}, "", {}, [](sb::App& app) {
                   sb::Object* panel = app.world().findObject("KeysPanel");
                   ASSERT_NE(panel, nullptr);
                   panel->setActive(true);
                   key(app, "Tab");  // the focus ring on CLOSE
                 }});
  out.push_back({"MainMenuFocus", "MainMenu", {}, "", {}, [](sb::App& app) {
                   key(app, "Tab");
                   key(app, "Right");
                 }});
  out.push_back({"MainMenuLoading",
                 "MainMenu",
                 {},
                 "",
                 {},
                 [](sb::App& app) {
                   app.world().findObjectOfType<game::MainMenu>()->PlayButton();
                   frames(app, 50);
                 },
                 {1280, 720},
                 true});
  out.push_back(
      {"ShopBuyShort", "TrainSelection", {{"TotalEarning", 120}}, "", {}, [](sb::App& app) {
         auto* shop = app.world().findObjectOfType<game::TrainSelection>();
         ASSERT_NE(shop, nullptr);
         shop->RightBtn();
         shop->BuyBtn();
         app.world().findObjectOfType<game::ShopQuestion>()->Ask();
         frames(app, 10);
       }});
  out.push_back({"SelectionLockedNote", "Selection", {{"CityMode", 1}}, "", {}, [](sb::App& app) {
                   app.world().findObjectOfType<game::LockedLevelNote>()->Tell(5);
                   frames(app, 10);
                 }});
  out.push_back({"CityLevel1Paused",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 1}},
                 "",
                 {},
                 [](sb::App& app) {
                   auto* gm = app.world().findObjectOfType<game::GameManager>();
                   gm->trainSlider->setValue(20.0f);
                   frames(app, 120);
                   gm->PauseButton();
                   frames(app, 30);
                 },
                 {1280, 720},
                 true});
  out.push_back({"CityLevel1RestartLoading",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 1}},
                 "",
                 {},
                 [](sb::App& app) {
                   auto* gm = app.world().findObjectOfType<game::GameManager>();
                   gm->PauseButton();
                   gm->RestartButton();
                   frames(app, 40);
                 },
                 {1280, 720},
                 true});
  // Over the limit past the advance sign of city 1's first zone (started just before it).
  out.push_back({"CityLevel1SpeedWarning",
                 "GamePlay",
                 {{"CityMode", 1}, {"CityLevel", 1}},
                 "",
                 {},
                 [](sb::App& app) {
                   startBefore(app, game::TrackFeature::Kind::SpeedZone, 190.0);
                   driveUntil(app, [](game::DriverAids& a) {
                     return a.speedWarning && a.speedWarning->activeSelf();
                   });
                 }});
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
                   // The count-down, in any language: the cue ends in its seconds.
                   driveUntil(app, [](game::DriverAids& a) {
                     const std::string& cue = a.junctionCue->text;
                     return cue.size() > 2 && cue.compare(cue.size() - 2, 2, " s") == 0;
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
                   // Start just before the crossing's start volume, to keep the drive short.
                   startBefore(app, game::TrackFeature::Kind::CrossingStop, 240.0);
                   auto* gm = app.world().findObjectOfType<game::GameManager>();
                   gm->trainSlider->setValue(20.0f);
                   gm->engineFollower("smoke")->setFollowSpeed(20.0f);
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
  // A tall window (the narrowest the window takes): the train stays whole in the shop and the
  // cut-scene.
  out.push_back({"TrainSelectionTall", "TrainSelection", {}, "", {}, browseTo(1), {640, 720}});
  out.push_back({"CutSceneTrainTall",
                 "CutScene",
                 {{"Train", 1}},
                 "",
                 {},
                 [](sb::App& app) { pass(app, 5.0f); },
                 {640, 720}});
  // As a player gets there: from the main menu (its survivors come along) into a level.
  out.push_back(
      {"CityLevel2FromTheMenu", "GamePlay", {{"CityMode", 1}, {"CityLevel", 2}}, "MainMenu"});
  addStates(out);
  // The settings panel with its rows (the LANGUAGE and GRAPHICS rows among them).
  out.push_back({"MainMenuSettings", "MainMenu", {}, "", {}, [](sb::App& app) {
                   app.world().findObjectOfType<game::MainMenu>()->SettingsButton();
                   frames(app, 10);
                 }});
  out.push_back({"MainMenuExit", "MainMenu", {}, "", {}, [](sb::App& app) {
                   app.world().findObjectOfType<game::MainMenu>()->ExitButton();
                   frames(app, 10);
                 }});
  out.push_back({"SelectionModes", "Selection", {}, ""});
  return out;
}

// Every language the game ships (assets/text/languages.json).
std::vector<std::string> languageCodes() {
  std::ifstream f(sbtest::assetsDir() + "/text/languages.json");
  const nlohmann::json list = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> codes;
  if (list.is_object() && list.contains("languages"))
    for (const auto& l : list["languages"]) codes.push_back(l.value("code", ""));
  return codes;
}

// The screens with texts, and the states that bring up more of them, in every language at the
// two sizes of the smallest phone screen: 1280x720 (ratio 2), then 640x360 (ratio 1).
std::vector<Shot> languageShots() {
  const char* screens[] = {"MainMenu",
                           "MainMenuKeys",
                           "MainMenuSettings",
                           "MainMenuExit",
                           "SelectionModes",
                           "Selection",
                           "SelectionLockedNote",
                           "TrainSelection",
                           "ShopBuyShort",
                           "CutScene",
                           "GameOverWrongTurn",
                           "GameOverStars",
                           "CityLevel1Hint",
                           "CityLevel1HoldRight",
                           "CityLevel1WrongTurn",
                           "CityLevel1Paused",
                           "CityLevel1SpeedWarning"};
  std::vector<Shot> out;
  const std::vector<Shot> all = shots();
  for (const std::string& code : languageCodes())
    for (const char* screen : screens)
      for (const Shot& s : all)
        if (s.name == screen) {
          Shot shot = s;
          std::string tag = code;
          std::erase(tag, '-');
          shot.name = s.name + "_" + tag;
          shot.strings["Language"] = code;
          shot.alsoSmall = true;
          out.push_back(shot);
        }
  return out;
}

struct Picture {
  size_t distinctColours = 0;
  double largestShare = 1.0;  // the share of the frame taken by its most common colour
};

Picture look(const std::string& path) {
  smoke::Picture shot;
  Picture p;
  if (!smoke::readPicture(path, shot)) return p;
  const int w = shot.width, h = shot.height;
  const uint8_t* data = shot.rgb.data();
  std::map<uint32_t, size_t> counts;
  for (int i = 0; i < w * h; ++i)
    ++counts[(data[i * 3] << 16) | (data[i * 3 + 1] << 8) | data[i * 3 + 2]];
  size_t most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  p.distinctColours = counts.size();
  p.largestShare = static_cast<double>(most) / (static_cast<double>(w) * h);
  return p;
}

// The faults of the texts in the frame just photographed as `png`: the frame is drawn once more
// with every text hidden, for what lies behind them.
std::vector<std::string> textFaults(sb::App& app, const std::string& png) {
  sb::UIModule* ui = app.world().module<sb::UIModule>();
  if (!ui) return {"no UI"};
  const sb::UIDrawList list = ui->drawList();
  std::vector<std::pair<sb::Text*, float>> hidden;
  for (const sb::UINode& n : ui->laidOut().nodes())
    if (n.text) {
      hidden.emplace_back(n.text, n.text->alpha);
      n.text->alpha = 0.0f;
    }
  const std::string barePng = png.substr(0, png.size() - 4) + "-bare.png";
  std::string error;
  const bool drawn = app.screenshot(barePng, error);
  for (auto& [text, alpha] : hidden) text->alpha = alpha;
  smoke::Picture withTexts, bare;
  if (!drawn || !smoke::readPicture(png, withTexts) || !smoke::readPicture(barePng, bare))
    return {"cannot draw: " + error};
  return smoke::legibilityFaults(list, withTexts, bare);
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
  ASSERT_TRUE(smoke::drawOnlyPictures(app, error)) << error;
  ASSERT_TRUE(smoke::sizeWindow(app, shot.window, error)) << error;
  if (!shot.before.empty()) {
    ASSERT_TRUE(app.world().loadSceneNow(shot.before, &error)) << error;
    for (int i = 0; i < 60; ++i) app.world().frame(1.0f / 60.0f);
  }
  // The pictures are drawn at the Low tier, as the player picked it (not measured, which would
  // change with the machine's load); the look test pictures every tier.
  app.world().store().setInt("Graphics", 1);
  app.world().store().setInt("GraphicsPicked", 1);
  for (const auto& [key, value] : shot.keys) app.world().store().setInt(key, value);
  for (const auto& [key, value] : shot.strings) app.world().store().setString(key, value);
  ASSERT_TRUE(app.world().loadSceneNow(shot.scene, &error)) << error;
  for (int i = 0; i < 120; ++i) app.world().frame(1.0f / 60.0f);
  if (shot.play) shot.play(app);

  const std::string png = (out / (shot.name + ".png")).string();
  ASSERT_TRUE(app.screenshot(png, error)) << error;
  const Picture p = look(png);
  EXPECT_GE(p.distinctColours, 200u) << png << " looks blank";
  if (!shot.panelCoversAll) {
    EXPECT_LT(p.largestShare, 0.85) << png << " is one flat fill";
  }
  // The texts are measured on the smallest phone's landscape screen, which the 1280x720 window is
  // (640x360 CSS px at ratio 2) and the 640x360 one; other shapes are there for the 3D view.
  if (shot.window == glm::ivec2(1280, 720))
    for (const std::string& fault : textFaults(app, png)) ADD_FAILURE() << png << ": " << fault;
  if (!shot.alsoSmall) return;
  // The same screen in the smallest window (a few frames later, once the window has its size).
  ASSERT_TRUE(smoke::sizeWindow(app, {640, 360}, error)) << error;
  smoke::frames(app, 2);
  const std::string small = (out / (shot.name + "_640.png")).string();
  ASSERT_TRUE(app.screenshot(small, error)) << error;
  for (const std::string& fault : textFaults(app, small)) ADD_FAILURE() << small << ": " << fault;
}

// The share of pixels that differ between two pictures of the same size (1 when they cannot be
// compared).
double changedShare(const std::string& a, const std::string& b) {
  smoke::Picture p, q;
  if (!smoke::readPicture(a, p) || !smoke::readPicture(b, q) || p.width != q.width ||
      p.height != q.height)
    return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3)
    if (p.rgb[i] != q.rgb[i] || p.rgb[i + 1] != q.rgb[i + 1] || p.rgb[i + 2] != q.rgb[i + 2])
      ++changed;
  return static_cast<double>(changed) / (static_cast<double>(p.width) * p.height);
}

// A train standing in a forest level (the diesel: no smoke of its own): the world still moves (the
// clouds drift, the trees sway), and it all stands still while the game is paused.
TEST(Smoke, TheWorldMovesWhileTheTrainStandsAndStopsWhilePaused) {
  const std::filesystem::path out =
      std::getenv("SB_SMOKE_OUT") ? std::getenv("SB_SMOKE_OUT") : "shots";
  std::filesystem::create_directories(out);
  std::filesystem::remove_all(out / "save-Standing");
  sb::Options options;
  options.saveDir = (out / "save-Standing").string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  ASSERT_TRUE(smoke::drawOnlyPictures(app, error)) << error;
  app.world().store().setInt("Graphics", 1);
  app.world().store().setInt("GraphicsPicked", 1);
  app.world().store().setInt("ForestMode", 1);
  app.world().store().setInt("ForestLevel", 1);
  app.world().store().setInt("Train", 1);
  ASSERT_TRUE(app.world().loadSceneNow("GamePlay", &error)) << error;
  pass(app, 2.0f);
  auto picture = [&](const char* name) {
    const std::string png = (out / (std::string("Standing") + name + ".png")).string();
    EXPECT_TRUE(app.screenshot(png, error)) << error;
    return png;
  };
  const std::string first = picture("A");
  pass(app, 3.0f);
  const std::string later = picture("B");
  EXPECT_GT(changedShare(first, later), 0.01) << first << " and " << later << " are alike";
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  ASSERT_NE(gm, nullptr);
  gm->PauseButton();
  pass(app, 0.5f);
  const std::string paused = picture("Paused");
  pass(app, 3.0f);
  const std::string pausedLater = picture("PausedLater");
  EXPECT_EQ(changedShare(paused, pausedLater), 0.0) << paused << " and " << pausedLater;
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Smoke, ::testing::ValuesIn(shots()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(EveryLanguage, Smoke, ::testing::ValuesIn(languageShots()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
