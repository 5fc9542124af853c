// The menu screens as a player sees them, laid out at 1280x720: in every language, every label
// fits the box it is drawn in, the lines the code writes too; the result screen shows its earning
// and centres its buttons on both outcomes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "gameplay/driver_aids.h"
#include "gameplay/ghost_race.h"
#include "gameplay/level_watch.h"
#include "headless_game.h"
#include "menus/game_over.h"
#include "menus/locked_level_note.h"
#include "menus/shop_question.h"
#include "platform/script/scripted_driver.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"
#include "test_support.h"

namespace game {
namespace {

// The object's rectangle in reference pixels, its canvas covering `screen` (1280x720 unless
// given).
sb::UIBox boxOf(sb::Object& o, const sb::UIBox& screen = {0.0f, 0.0f, 1280.0f, 720.0f}) {
  if (o.getComponent<sb::Canvas>()) return screen;
  const sb::UIBox parent = o.parent() ? boxOf(*o.parent(), screen) : screen;
  auto* rect = o.getComponent<sb::UIRect>();
  return rect ? rect->place(parent) : parent;
}

// Every component of type T on an active object of the loaded scenes.
template <class T>
std::vector<T*> visible(sb::World& w) {
  std::vector<T*> out;
  for (const auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

// Every language the game ships (assets/text/languages.json), in its order.
std::vector<std::string> languageCodes() {
  std::ifstream f(sbtest::assetsDir() + "/text/languages.json");
  const nlohmann::json list = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> codes;
  if (list.is_object() && list.contains("languages"))
    for (const auto& l : list["languages"]) codes.push_back(l.value("code", ""));
  return codes;
}

// Where a label runs past its box: "" when it fits.
std::string overflow(sb::Text& t, const std::string& where) {
  const float width = t.measuredSize().x;
  const sb::UIBox box = boxOf(t.object());
  if (width <= box.w + 1.0f) return "";
  return where + ": \"" + t.text + "\" (" + t.object().name() + ") is " +
         std::to_string(static_cast<int>(width)) + " px wide in a box of " +
         std::to_string(static_cast<int>(box.w));
}

// The layout is in reference pixels of a 1280x720 screen, which a 640x360 one scales as a whole:
// what fits here fits at both sizes (the smoke pictures look at the drawn pixels).
class ScreensIn : public ::testing::TestWithParam<std::string> {
 protected:
  // A game read in this test's language.
  std::unique_ptr<HeadlessGame> game() {
    auto g = std::make_unique<HeadlessGame>("screens-" + GetParam());
    g->world().store().setString("Language", GetParam());
    return g;
  }
  // The language's text of `key`, its placeholders filled.
  std::string say(HeadlessGame& g, const char* key, std::initializer_list<sb::TextArg> args = {}) {
    return sb::texts(g.world()).format(key, args);
  }
};

TEST_P(ScreensIn, EveryLabelFitsItsBox) {
  auto g = game();
  for (const std::string scene : {"MainMenu", "Selection", "TrainSelection", "GameOver"}) {
    g->load(scene);
    ASSERT_EQ(sb::texts(g->world()).language(), GetParam());
    // Open every dialog and panel of the screen: their labels must fit too.
    for (const auto& o : g->world().objects()) o->setActive(true);
    g->step();
    for (sb::Text* t : visible<sb::Text>(g->world()))
      if (std::string fault = overflow(*t, scene); !fault.empty()) ADD_FAILURE() << fault;
  }
}

// What the result screen writes for each way a level ends fits as well: every cause with its
// tip, and a completed run with the widest figures.
TEST_P(ScreensIn, TheResultsOwnLinesFitTheirBoxes) {
  const char* causes[] = {"TooFast", "WrongTurn", "HitCar", "RanCrossing", "Stuck", ""};
  for (int k = 0; k < 7; ++k) {
    auto g = game();
    sb::Store& store = g->world().store();
    store.setInt("CityMode", 1);
    store.setInt("CityLevel", 10);
    store.setString("GameOver", k < 6 ? "LevelFailed" : "LevelComplete");
    store.setString("FailCause", k < 6 ? causes[k] : "");
    store.setInt("LastStopKmh", 36);
    store.setInt("LastOverLimitTenths", 999);
    store.setInt("LastCrossings", 4);
    store.setInt("LastCrossingsWaited", 4);
    store.setInt("LastStars", 1);
    g->load("GameOver");
    for (sb::Text* t : visible<sb::Text>(g->world()))
      if (std::string fault = overflow(*t, "GameOver"); !fault.empty()) ADD_FAILURE() << fault;
  }
}

// The lines the code writes elsewhere, at their longest: the shop's questions (the longest name,
// four-figure prices) and its buttons' words, the locked-level note, and every line of the driving
// screen (the aids with the widest distances and count-downs, the hints, the notices, the ghost's
// lead, the speed).
TEST_P(ScreensIn, TheCodesLinesFitTheirBoxes) {
  auto g = game();
  g->load("TrainSelection");
  for (const auto& o : g->world().objects()) o->setActive(true);
  g->step();
  auto* shop = g->world().findObjectOfType<ShopQuestion>();
  ASSERT_NE(shop, nullptr);
  const std::string name = say(*g, "heritage_steam");
  const std::string ways = say(*g, "earn_by_levels_or_video");
  const std::string price = say(*g, "money", {{"amount", "1000"}});
  const std::pair<sb::Ref<sb::Text>*, std::string> shopLines[] = {
      {&shop->head, say(*g, "you_need_more", {{"missing", price}})},
      {&shop->head, say(*g, "buy_train_for", {{"train", name}, {"price", price}})},
      {&shop->body, say(*g, "train_costs", {{"train", name}, {"price", price}, {"ways", ways}})},
      {&shop->body, say(*g, "you_have_left", {{"balance", price}, {"left", price}})},
      {&shop->cashBody,
       say(*g, "train_costs", {{"train", name}, {"price", price}, {"ways", ways}})},
      {&shop->yesLabel, say(*g, "buy")},
      {&shop->yesLabel, say(*g, "how_to_earn")},
      {&shop->noLabel, say(*g, "cancel")},
      {&shop->noLabel, say(*g, "not_now")}};
  for (auto& [label, line] : shopLines) {
    ASSERT_TRUE(*label);
    (*label)->text = line;
    if (std::string fault = overflow(**label, "TrainSelection"); !fault.empty())
      ADD_FAILURE() << fault;
  }
  g->load("Selection");
  for (const auto& o : g->world().objects()) o->setActive(true);
  g->step();
  auto* note = g->world().findObjectOfType<LockedLevelNote>();
  ASSERT_NE(note, nullptr);
  note->Tell(10);
  if (std::string fault = overflow(*note->noteText, "Selection"); !fault.empty())
    ADD_FAILURE() << fault;

  g->world().store().setInt("CityMode", 1);
  g->world().store().setInt("CityLevel", 1);
  g->load("GamePlay");
  auto* aids = g->world().findObjectOfType<DriverAids>();
  auto* watch = g->world().findObjectOfType<LevelWatch>();
  auto* ghost = g->world().findObjectOfType<GhostRace>();
  ASSERT_TRUE(aids && watch && ghost);
  const std::string far = say(*g, "distance_km", {{"km", sb::texts(g->world()).decimal(1.5, 1)}});
  const std::string near = say(*g, "distance_m", {{"metres", "990"}});
  const std::string seconds = sb::texts(g->world()).decimal(12.5, 1);
  std::vector<std::pair<sb::Ref<sb::Text>*, std::string>> lines = {
      {&aids->stationText, say(*g, "station_distance", {{"distance", far}})},
      {&aids->stationText, say(*g, "station_creep")},
      {&aids->limitText, say(*g, "limit_ahead", {{"limit", "36"}, {"distance", near}})},
      {&aids->crossingText, say(*g, "crossing_wait", {{"distance", far}})},
      {&aids->crossingText, say(*g, "crossing_clear")},
      {&ghost->timeText, say(*g, "ghost_behind", {{"seconds", seconds}})},
      {&ghost->timeText, say(*g, "ghost_ahead", {{"seconds", seconds}})}};
  for (const char* side : {"left", "right"}) {
    lines.push_back({&aids->junctionCue,
                     say(*g, "hold_seconds", {{"side", say(*g, side)}, {"seconds", seconds}})});
    lines.push_back({&aids->junctionCue,
                     say(*g, "hold_distance", {{"side", say(*g, side)}, {"distance", near}})});
    lines.push_back({&aids->junctionCue,
                     say(*g, "junction_ahead", {{"side", say(*g, side)}, {"distance", near}})});
  }
  for (const char* hint : {"hint_junction", "hint_speed_zone", "hint_crossing", "hint_station"})
    lines.push_back({&aids->hintText, say(*g, hint, {{"limit", "36"}})});
  for (const char* cause :
       {"cause_too_fast", "cause_wrong_turn", "cause_hit_car", "cause_ran_crossing", "cause_stuck"})
    lines.push_back({&watch->noticeText, say(*g, cause)});
  for (auto& [label, line] : lines) {
    ASSERT_TRUE(*label);
    (*label)->text = line;
    if (std::string fault = overflow(**label, "GamePlay"); !fault.empty()) ADD_FAILURE() << fault;
  }
  // The driving screen's own labels, the pause panel's among them.
  for (const auto& o : g->world().objects())
    if (o->getComponent<sb::UIRect>() || o->getComponent<sb::Canvas>()) o->setActive(true);
  for (sb::Text* t : visible<sb::Text>(g->world()))
    if (std::string fault = overflow(*t, "GamePlay"); !fault.empty()) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, ScreensIn, ::testing::ValuesIn(languageCodes()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// The level grid shows each level's title, its best stars and a done mark on completed levels.
TEST(Screens, TheLevelGridShowsTitlesStarsAndDoneMarks) {
  HeadlessGame game("screens");
  sb::Store& store = game.world().store();
  store.setInt("CityMode", 1);
  store.setInt("UnlockedCityLevel", 4);  // levels 1 to 3 done
  store.setInt("BestStarsCity1", 3);
  store.setInt("BestStarsCity2", 2);
  game.load("Selection");
  game.load("Selection");  // the grid opens at once in city mode
  sb::Object* grid = game.world().findObject("CityLevelGrid");
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->activeInHierarchy());
  const char* stars[] = {"\u2605\u2605\u2605", "\u2605\u2605\u2606", "", ""};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("level " + std::to_string(k));
    sb::Object* button = nullptr;
    for (sb::Object* c : grid->children())
      if (c->name() == "Level" + std::to_string(k)) button = c;
    ASSERT_NE(button, nullptr);
    std::string shownStars, caption;
    bool done = false;
    // The stars sit on a band of the tile, the rest on the tile itself.
    std::vector<sb::Object*> parts(button->children().begin(), button->children().end());
    for (sb::Object* c : button->children())
      if (c->name() == "StarBand")
        parts.insert(parts.end(), c->children().begin(), c->children().end());
    for (sb::Object* c : parts) {
      if (c->name() == "Stars") shownStars = c->getComponent<sb::Text>()->text;
      if (c->name() == "Caption") caption = c->getComponent<sb::Text>()->text;
      if (c->name() == "Done") done = c->activeSelf();
    }
    EXPECT_EQ(shownStars, stars[k - 1]);
    EXPECT_EQ(done, k <= 3);
    EXPECT_NE(caption.rfind("Level", 0), 0u) << "the level's own title, not \"" << caption << "\"";
  }
}

TEST(Screens, ResultShowsTheEarningAndCentresItsButtonsOnBothOutcomes) {
  for (const char* outcome : {"LevelFailed", "LevelComplete"}) {
    SCOPED_TRACE(outcome);
    HeadlessGame game("screens");
    sb::Store& store = game.world().store();
    store.setInt("CityMode", 1);
    store.setInt("CityLevel", 2);
    store.setInt("UnlockedCityLevel", 2);
    store.setString("GameOver", outcome);
    game.load("GameOver");
    auto* result = game.world().findObjectOfType<GameOver>();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->earningText);
    EXPECT_TRUE(result->earningText->object().activeInHierarchy());
    EXPECT_EQ(result->earningText->text, std::string(outcome) == "LevelFailed" ? "$ 0" : "$ 100");
    // The buttons along the bottom, as a row, are centred on the screen.
    float left = 1e9f, right = -1e9f;
    int bottomRow = 0;
    for (sb::Button* b : visible<sb::Button>(game.world())) {
      const sb::UIBox box = boxOf(b->object());
      if (box.y > 100.0f) continue;  // not on the bottom row
      left = std::min(left, box.x);
      right = std::max(right, box.x + box.w);
      ++bottomRow;
    }
    EXPECT_GE(bottomRow, 2);
    EXPECT_NEAR((left + right) / 2, 640.0f, 2.0f);
  }
}

// How much of the 3D shot shows through the full-screen shades that are up (1 = all of it).
float shotShowing(sb::World& w) {
  float through = 1.0f;
  for (sb::Image* image : visible<sb::Image>(w)) {
    auto* rect = image->object().getComponent<sb::UIRect>();
    if (rect && rect->stretch && rect->size.x >= 0.0f && rect->size.y >= 0.0f)
      through *= 1.0f - image->alpha;
  }
  return through;
}

TEST(Screens, CutSceneKeepsItsShotReadableUntilTheLoadingCover) {
  HeadlessGame game("screens");
  game.load("CutScene");
  // The loading overlay comes at 25 s; until then every moment shows at least half the shot.
  float darkest = 1.0f;
  for (int frame = 0; frame < 24 * 60; ++frame) {
    game.step();
    darkest = std::min(darkest, shotShowing(game.world()));
  }
  EXPECT_GE(darkest, 0.5f);
}

TEST(Screens, CutSceneBarsSpanTheScreenAtAnyAspect) {
  HeadlessGame game("screens");
  game.load("CutScene");
  sb::Object* letterbox = game.world().findObject("Letterbox");
  ASSERT_NE(letterbox, nullptr);
  auto* canvas = letterbox->getComponent<sb::Canvas>();
  for (glm::vec2 window : {glm::vec2(1280, 720), glm::vec2(2400, 1080), glm::vec2(3440, 1440),
                           glm::vec2(1024, 768), glm::vec2(1080, 2400)}) {
    SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
    const glm::vec2 ref = window / canvas->scaleFor(window);
    const sb::UIBox screen{0.0f, 0.0f, ref.x, ref.y};
    for (const char* bar : {"Top", "Bottom"}) {
      sb::Object* o = nullptr;
      for (sb::Object* c : letterbox->children())
        if (c->name() == bar) o = c;
      ASSERT_NE(o, nullptr) << bar;
      const sb::UIBox b = boxOf(*o, screen);
      EXPECT_LE(b.x, 0.0f) << bar;
      EXPECT_GE(b.x + b.w, ref.x) << bar;
      EXPECT_TRUE(std::string(bar) == "Top" ? b.y + b.h >= ref.y : b.y <= 0.0f) << bar;
    }
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A settings row switches wherever a finger lands on it, its name as well as its pill, and the
// next tap on the same place switches it back.
TEST(Screens, ASettingsRowSwitchesFromAnywhereOnIt) {
  HeadlessGame game("settings-rows");
  sb::World& w = game.load("MainMenu");
  sb::Object* panel = w.findObject("SettingsPanel");
  ASSERT_NE(panel, nullptr);
  panel->setActive(true);
  game.step();
  sb::ScriptedDriver& driver = *game.app().driver();
  sb::UIModule& ui = *w.module<sb::UIModule>();
  struct Case {
    const char* row;
    const char* key;
  };
  for (const Case c : {Case{"SoundRow", "Sound"}, Case{"MusicRow", "Music"},
                       Case{"GhostRow", "Ghost"}, Case{"LefthandedRow", "LeftHanded"}}) {
    SCOPED_TRACE(c.row);
    sb::Object* row = w.findObject(c.row);
    ASSERT_NE(row, nullptr);
    const sb::UITree& tree = ui.laidOut();
    const int n = tree.nodeOf(row);
    ASSERT_GE(n, 0);
    const sb::WindowRect r = tree.nodes()[static_cast<size_t>(n)].window;
    // On its name near the left end, then in the gap between the name and the pill.
    for (const glm::vec2 at :
         {glm::vec2{r.x + 12, r.y + r.h / 2}, glm::vec2{r.x + r.w * 0.6f, r.y + 6}}) {
      const int32_t before = w.store().getInt(c.key);
      driver.tap(at, 1);
      game.step();
      game.step();
      EXPECT_NE(w.store().getInt(c.key), before) << "at " << at.x << "," << at.y;
    }
  }
  // Where the device has no vibration (as here, headless), its row reads OFF and does not switch.
  sb::Object* buzz = w.findObject("VibrationRow");
  ASSERT_NE(buzz, nullptr);
  EXPECT_FALSE(w.findObject("VibrationOn")->activeSelf());
  const sb::UITree& tree = ui.laidOut();
  driver.tap(tree.nodes()[static_cast<size_t>(tree.nodeOf(buzz))].window.center(), 1);
  game.step();
  EXPECT_EQ(w.store().getInt("Vibration"), 0);
  EXPECT_FALSE(w.findObject("VibrationOn")->activeSelf());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The controls panel shows the help for the inputs in the player's hands: the keys on a device
// without touch, the touch help once a finger has touched (and not the keys no one pressed),
// both once a key is pressed too, the keys' rows then below the touch rows in a taller window.
TEST(Screens, TheControlsPanelShowsTheInputsInThePlayersHands) {
  HeadlessGame game("input-help");
  sb::World& w = game.load("MainMenu");
  sb::Object* panel = w.findObject("KeysPanel");
  ASSERT_NE(panel, nullptr);
  panel->setActive(true);
  game.step();
  sb::Object* touch = w.findObject("TouchHelp");
  sb::Object* keys = w.findObject("KeysHelp");
  sb::Object* window = keys ? keys->parent() : nullptr;
  ASSERT_TRUE(touch && keys && window);
  const float keysY = keys->getComponent<sb::UIRect>()->position.y;
  const float height = window->getComponent<sb::UIRect>()->size.y;
  EXPECT_FALSE(touch->activeSelf());
  EXPECT_TRUE(keys->activeSelf());

  sb::UIModule& ui = *w.module<sb::UIModule>();
  game.app().driver()->tap({10, 10}, 1);  // a finger on the dim backdrop
  game.step();
  EXPECT_NE(ui.inputsUsed() & sb::UIModule::kTouch, 0u);
  EXPECT_TRUE(touch->activeSelf());
  EXPECT_FALSE(keys->activeSelf());

  w.input().push(sb::KeyEvent{"Tab", true});
  w.input().push(sb::KeyEvent{"Tab", false});
  game.step();
  game.step();
  EXPECT_TRUE(touch->activeSelf());
  EXPECT_TRUE(keys->activeSelf());
  EXPECT_LT(keys->getComponent<sb::UIRect>()->position.y, keysY);
  EXPECT_GT(window->getComponent<sb::UIRect>()->size.y, height);
  EXPECT_LE(window->getComponent<sb::UIRect>()->size.y, 720.0f);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Left-handed, the driving controls swap sides: the speed lever on the right, the brake and the
// horn on the left; LEFT and RIGHT keep their places. Right-handed (never switched) as built.
TEST(Screens, LeftHandedDrivingPutsTheLeverRightAndTheBrakeLeft) {
  for (const int32_t stored : {0, 2}) {
    SCOPED_TRACE(stored);
    HeadlessGame game("handed");
    game.world().store().setInt("LeftHanded", stored);
    game.world().store().setInt("CityMode", 1);
    game.world().store().setInt("CityLevel", 1);
    sb::World& w = game.load("GamePlay");
    game.step();
    sb::UIModule& ui = *w.module<sb::UIModule>();
    const sb::UITree& tree = ui.laidOut();
    auto centreX = [&](const char* name) {
      sb::Object* o = w.findObject(name);
      const int n = o ? tree.nodeOf(o) : -1;
      return n < 0 ? -1.0f : tree.nodes()[static_cast<size_t>(n)].window.center().x;
    };
    const float half = static_cast<float>(w.input().width) / 2;
    const bool mirrored = stored == 2;
    EXPECT_EQ(centreX("SpeedSlider") > half, mirrored);
    EXPECT_EQ(centreX("BrakeButton") < half, mirrored);
    EXPECT_EQ(centreX("HornButton") < half, mirrored);
    EXPECT_LT(centreX("LeftButton"), centreX("RightButton"));
    EXPECT_GE(centreX("LeftButton"), 0.0f);
  }
}

}  // namespace
}  // namespace game
