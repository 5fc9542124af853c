// Every control on every screen takes a finger up to the edge of its target (at least 48 px
// each way, about 9 mm on the smallest phone, centred on the control) and not past it; where
// two targets meet, the control nearer to the finger takes it. Each screen is opened the way a
// player opens it and laid out at two phone sizes; every control a finger could reach is then
// pressed by a finger just inside and just outside each side and corner of its target. What is
// drawn over the canvases rather than on one, the replay bar over a run played again and the
// full-screen ad's close button, is tried the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/autopilot.h"
#include "headless_game.h"
#include "platform/core/world.h"
#include "platform/replay/journal_watch.h"
#include "platform/script/scripted_driver.h"
#include "platform/services/services_module.h"
#include "platform/store/store.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_module.h"
#include "state/stored_keys.h"

namespace game {
namespace {

constexpr float kTarget = 48.0f;  // the finger's target in CSS px, as the page sets it
constexpr int32_t kFinger = 1;

struct Screen {
  const char* name;
  const char* scene;
  std::function<void(sb::Store&)> setup;  // the saved game it opens on
  std::vector<const char*> taps;          // the buttons a player taps to open it, by name
  const char* control;                    // one that shows it is this screen, by name
  // What the game brings up by itself in time (a driving hint at the first hazard, the video
  // offers once a video is ready, the replay offer after a run driven), by name.
  std::vector<const char*> shown = {};
};

void noSave(sb::Store&) {}

// Some levels open, some locked.
void unlocked(sb::Store& s) {
  s.setInt(stored::kUnlockedCityLevel, 4);
  s.setInt(stored::kUnlockedForestLevel, 2);
}

void cityLevel(sb::Store& s) {
  unlocked(s);
  s.setInt(stored::kCityMode, 1);
  s.setInt(stored::kCityLevel, 1);
}

void leftHanded(sb::Store& s) {
  cityLevel(s);
  s.setInt(stored::kLeftHanded, 2);
}

void rich(sb::Store& s) {
  s.setInt(stored::kTotalEarning, 100000);
}
void poor(sb::Store& s) {
  s.setInt(stored::kTotalEarning, 0);
}

void result(sb::Store& s, const char* outcome) {
  cityLevel(s);
  s.setString(stored::kGameOver, outcome);
  s.setString(stored::kFailCause, std::string(outcome) == stored::kLevelFailed ? "TooFast" : "");
  s.setInt(stored::kLastStars, 2);
}
void completed(sb::Store& s) {
  result(s, stored::kLevelComplete);
}
void failed(sb::Store& s) {
  result(s, stored::kLevelFailed);
}

void cutSceneSeen(sb::Store& s) {
  s.setInt(stored::kSkip, 1);
}

const Screen kScreens[] = {
    {"main menu", "MainMenu", noSave, {}, "Play", {"WatchVideo"}},
    {"settings", "MainMenu", noSave, {"Settings"}, "SoundOn"},
    {"exit prompt", "MainMenu", noSave, {"Exit"}, "Yes"},
    {"controls help", "MainMenu", noSave, {"Keys"}, "Close"},
    {"mode cards", "Selection", unlocked, {}, "CityCard", {"WatchVideo"}},
    {"city levels", "Selection", unlocked, {"CityCard"}, "Level4"},
    {"forest levels", "Selection", unlocked, {"ForestCard"}, "Level2"},
    {"locked level note", "Selection", unlocked, {"CityCard", "Lock"}, "Level1"},
    {"settings over the levels", "Selection", unlocked, {"CityCard", "Settings"}, "GhostOn"},
    {"trains", "TrainSelection", noSave, {}, "Next", {"WatchVideo"}},
    {"a train for sale", "TrainSelection", noSave, {"Right"}, "Buy", {"WatchVideo"}},
    {"buy dialog", "TrainSelection", rich, {"Right", "Buy"}, "Yes"},
    {"not enough money", "TrainSelection", poor, {"Right", "Buy"}, "No"},
    {"how to earn", "TrainSelection", poor, {"Right", "Buy", "Yes"}, "Ok"},
    {"level complete", "GameOver", completed, {}, "NextLevel", {"WatchReplay"}},
    {"level failed", "GameOver", failed, {}, "Restart", {"WatchReplay"}},
    {"cut scene, seen before", "CutScene", cutSceneSeen, {}, "Skip", {"SkipCanvas"}},
    {"driving", "GamePlay", cityLevel, {}, "BrakeButton"},
    {"a driving hint", "GamePlay", cityLevel, {}, "HintOk", {"Hint"}},
    {"driving, every notice up",
     "GamePlay",
     cityLevel,
     {},
     "PauseButton",
     {"Notice", "GhostTime", "JunctionCue", "SpeedWarning", "ReduceSpeedText"}},
    {"driving, left-handed", "GamePlay", leftHanded, {}, "SpeedSlider"},
    {"pause panel", "GamePlay", cityLevel, {"PauseButton"}, "ResumeButton"},
};

struct Layout {
  int width, height;
};
const Layout kLayouts[] = {{640, 360}, {915, 412}};

// A control on screen: visible and not covered at its centre (it may not react).
struct Control {
  int node;
  const sb::Component* component;
  bool reacts;
  sb::WindowRect drawn;
  std::string name;
};

std::string pathOf(const sb::Object& o) {
  return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name();
}

std::vector<Control> controlsOnScreen(const sb::UITree& tree) {
  std::vector<Control> out;
  for (size_t i = 0; i < tree.nodes().size(); ++i) {
    const sb::UINode& n = tree.nodes()[i];
    if (!n.control() || !tree.visible(n) || n.window.w <= 0 || n.window.h <= 0) continue;
    if (tree.hitTest(n.window.center()).control != static_cast<int>(i)) continue;
    out.push_back(
        {static_cast<int>(i), n.control(), n.controlReacts(), n.window, pathOf(*n.object)});
  }
  return out;
}

// The target a finger gets on a control drawn as `r`: at least kTarget each way, about its centre.
// Worked out here rather than asked of the engine, which is what is under test.
sb::WindowRect targetOf(const sb::WindowRect& r) {
  const float w = std::max(r.w, kTarget), h = std::max(r.h, kTarget);
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

bool inside(const sb::WindowRect& r, glm::vec2 p) {
  return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// How far `p` is from the drawn control (0 on it).
float gap(const sb::WindowRect& r, glm::vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - r.x - r.w});
  const float dy = std::max({r.y - p.y, 0.0f, p.y - r.y - r.h});
  return std::sqrt(dx * dx + dy * dy);
}

// The controls a finger at `p` may work: of those whose target takes it, the nearest (ties
// either way); empty when no target takes it. A nearest control that does not react swallows it.
std::vector<const Control*> rightfulOwners(const std::vector<Control>& controls, glm::vec2 p) {
  float best = 1e9f;
  for (const Control& c : controls)
    if (inside(targetOf(c.drawn), p)) best = std::min(best, gap(c.drawn, p));
  std::vector<const Control*> owners;
  for (const Control& c : controls)
    if (inside(targetOf(c.drawn), p) && gap(c.drawn, p) <= best + 0.01f) owners.push_back(&c);
  return owners;
}

// Puts a finger down at `p` and tells what it pressed, then takes the finger away unclicked.
const sb::Component* pressAt(HeadlessGame& game, glm::vec2 p) {
  sb::UIModule& ui = *game.world().module<sb::UIModule>();
  std::vector<std::pair<sb::Slider*, float>> sliders;
  for (const sb::UINode& n : ui.laidOut().nodes())
    if (n.slider) sliders.emplace_back(n.slider, n.slider->value());
  game.app().driver()->pointerDown(kFinger, p);
  game.app().driver()->deliverNow();
  const sb::Component* pressed = ui.pressedBy(kFinger);
  ui.cancelPointer(kFinger);
  for (auto [slider, value] : sliders) slider->setValue(value);  // the next press starts alike
  return pressed;
}

// Opens the screen as a player does: the saved game, the scene, then the taps.
void open(HeadlessGame& game, const Screen& screen) {
  screen.setup(game.world().store());
  game.load(screen.scene);
  game.step();
  sb::UIModule& ui = *game.world().module<sb::UIModule>();
  for (const char* name : screen.taps) {
    const sb::UITree& tree = ui.laidOut();
    const sb::UINode* button = nullptr;
    for (const Control& c : controlsOnScreen(tree))
      if (c.reacts && tree.nodes()[c.node].object->name() == name) button = &tree.nodes()[c.node];
    ASSERT_NE(button, nullptr) << "no " << name << " to tap";
    game.app().driver()->tap(button->window.center(), kFinger);
    game.step();
    game.step();
  }
  for (const char* name : screen.shown)
    for (const auto& o : game.world().objects())
      if (o->name() == name) o->setActive(true);
}

// Where a finger goes to try a target: just inside and just outside the middle of each side, and
// each corner.
struct Probe {
  std::string where;
  glm::vec2 at;
};

std::vector<Probe> probesOf(const sb::WindowRect& t) {
  const float left = t.x, right = t.x + t.w, top = t.y, bottom = t.y + t.h;
  const glm::vec2 mid = t.center();
  const struct {
    const char* side;
    glm::vec2 inside, outside;
  } sides[] = {
      {"left", {left + 1, mid.y}, {left - 1, mid.y}},
      {"right", {right - 1, mid.y}, {right + 1, mid.y}},
      {"top", {mid.x, top + 1}, {mid.x, top - 1}},
      {"bottom", {mid.x, bottom - 1}, {mid.x, bottom + 1}},
      {"top left", {left + 1, top + 1}, {left - 1, top - 1}},
      {"top right", {right - 1, top + 1}, {right + 1, top - 1}},
      {"bottom left", {left + 1, bottom - 1}, {left - 1, bottom + 1}},
      {"bottom right", {right - 1, bottom - 1}, {right + 1, bottom + 1}},
  };
  std::vector<Probe> probes;
  for (const auto& s : sides) {
    probes.push_back({std::string("inside the ") + s.side, s.inside});
    probes.push_back({std::string("outside the ") + s.side, s.outside});
  }
  return probes;
}

// "" when a finger at `p` that worked `pressed` ("" for nothing) went where it should, else what
// went wrong.
std::string misplaced(const std::vector<Control>& controls, glm::vec2 p,
                      const std::string& pressed) {
  const std::vector<const Control*> owners = rightfulOwners(controls, p);
  bool rightful = owners.empty() && pressed.empty();
  for (const Control* o : owners)
    rightful = rightful || (o->reacts ? pressed == o->name : pressed.empty());
  if (rightful) return "";
  return "pressed " + (pressed.empty() ? std::string("nothing") : pressed) + ", but " +
         (owners.empty() ? std::string("no target takes it") : "it is nearest " + owners[0]->name);
}

std::string nameOf(const std::vector<Control>& controls, const sb::Component* c) {
  for (const Control& k : controls)
    if (k.component == c) return k.name;
  return c ? "a control not on screen" : "";
}

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.name;
}

class FingerTargets : public ::testing::TestWithParam<Screen> {};

TEST_P(FingerTargets, EveryControlTakesAFingerUpToItsTargetEdge) {
  const Screen& screen = GetParam();
  HeadlessGame game("targets");
  open(game, screen);
  if (HasFatalFailure()) return;
  sb::World& w = game.world();
  sb::UIModule& ui = *w.module<sb::UIModule>();
  ui.setMinTouchTarget(kTarget);
  for (const Layout layout : kLayouts) {
    w.input().width = layout.width;
    w.input().height = layout.height;
    const std::vector<Control> controls = controlsOnScreen(ui.laidOut());
    ASSERT_TRUE(std::any_of(controls.begin(), controls.end(),
                            [&](const Control& c) {
                              return c.reacts &&
                                     ui.laidOut().nodes()[c.node].object->name() == screen.control;
                            }))
        << screen.name << " shows no " << screen.control;
    for (const Control& c : controls) {
      if (!c.reacts) continue;
      for (const Probe& probe : probesOf(targetOf(c.drawn))) {
        const glm::vec2 p = probe.at;
        if (p.x < 0 || p.y < 0 || p.x >= layout.width || p.y >= layout.height) continue;
        if (ui.overlayCovers(p)) continue;  // a banner takes it, whatever is beneath
        const std::string fault = misplaced(controls, p, nameOf(controls, pressAt(game, p)));
        EXPECT_EQ(fault, "") << screen.name << " at " << layout.width << "x" << layout.height
                             << ": a finger " << probe.where << " of " << c.name << "'s target ("
                             << p.x << "," << p.y << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, FingerTargets, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); },
                               '_');
                           return name;
                         });

// The run just driven, at the layout's size, on its result screen.
void driveALevel(HeadlessGame& game, const Layout& layout) {
  sb::World& w = game.world();
  cityLevel(w.store());
  w.store().setInt(stored::kTrain, 0);
  w.input().width = layout.width;
  w.input().height = layout.height;
  game.load("GamePlay");
  Autopilot pilot(game.app());
  std::string why;
  ASSERT_TRUE(pilot.begin(why)) << why;
  for (int frame = 0; !pilot.finished(); ++frame) {
    ASSERT_LT(frame, 60 * 600) << "the level did not end";
    pilot.control();
    game.step();
  }
  pilot.letGo();
  for (int frame = 0; w.activeSceneName() != "GameOver"; ++frame) {
    ASSERT_LT(frame, 60 * 10) << "no result screen";
    game.step();
  }
  game.step();
}

// What a finger of the player's at `p` did to the replay under way: "SKIP TO END", "LEAVE" or ""
// (it goes on as it was).
std::string tapTheBar(HeadlessGame& game, sb::JournalWatch& watch, glm::vec2 p) {
  sb::InputQueue& in = game.world().input();
  const double before = watch.secondsPlayed();
  in.pushFromPlayer(sb::PointerEvent{sb::PointerEvent::Kind::Down, kFinger, p.x, p.y});
  in.pushFromPlayer(sb::PointerEvent{sb::PointerEvent::Kind::Up, kFinger, p.x, p.y});
  game.step();
  game.step();
  if (!watch.watching()) return "LEAVE";
  if (watch.secondsPlayed() > before + 1.0) return "SKIP TO END";
  return "";
}

// The replay bar is drawn over the run played again, not on a canvas: its SKIP TO END and LEAVE
// take a finger of the player's just as the canvases' controls do.
TEST(FingerTargets, TheReplayBarsButtonsTakeAFingerUpToTheirTargetEdge) {
  for (const Layout layout : kLayouts) {
    SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height));
    HeadlessGame game("targets-replay");
    game.world().module<sb::UIModule>()->setMinTouchTarget(kTarget);
    driveALevel(game, layout);
    if (HasFatalFailure()) return;
    auto* watch = game.world().module<sb::JournalWatch>();
    ASSERT_NE(watch, nullptr);
    const sb::UIViewport v = game.world().module<sb::UIModule>()->viewport();
    const std::vector<Control> bar = {
        {-1, nullptr, true, sb::replayBarBox(v, sb::ReplayBarButton::Skip), "SKIP TO END"},
        {-1, nullptr, true, sb::replayBarBox(v, sb::ReplayBarButton::Leave), "LEAVE"}};
    for (const Control& c : bar) {
      for (const Probe& probe : probesOf(targetOf(c.drawn))) {
        const glm::vec2 p = probe.at;
        if (p.x < 0 || p.y < 0 || p.x >= layout.width || p.y >= layout.height) continue;
        if (!watch->watching() || watch->secondsPlayed() > 5.0) {
          // Each finger tries a replay a few seconds in, well before its end.
          if (watch->watching()) {
            watch->leave();
            game.step();
          }
          ASSERT_TRUE(watch->watchLast());
          for (int frame = 0; frame < 60; ++frame) game.step();
          ASSERT_TRUE(watch->watching());
        }
        const std::string fault = misplaced(bar, p, tapTheBar(game, *watch, p));
        EXPECT_EQ(fault, "") << "a finger " << probe.where << " of " << c.name << "'s target ("
                             << p.x << "," << p.y << ")";
      }
    }
  }
}

// The result screen with a full-screen ad it brings up once ads are switched on (the first
// network's interstitial, or the second's video while the first loads another), and the ad's
// close button, where it is drawn; nullopt when no ad comes.
std::optional<sb::WindowRect> anAdUp(HeadlessGame& game, const Layout& layout) {
  sb::World& w = game.world();
  completed(w.store());
  w.input().width = layout.width;
  w.input().height = layout.height;
  for (int tries = 0; tries < 3; ++tries) {
    game.load("GameOver");
    for (int frame = 0; frame < 60 * 6; ++frame) game.step();  // until it can be closed
    for (const sb::UIDrawItem& item :
         w.module<sb::UIModule>()->buildDrawList(layout.width, layout.height))
      if (item.kind == sb::UIDrawItem::Kind::Text && (item.text == "X" || item.text == ">>"))
        return sb::WindowRect{item.x, item.y, item.w, item.h};
  }
  return std::nullopt;
}

// The full-screen ad is drawn over every canvas by the services, not on one: its close button
// takes a finger as the canvases' controls do.
TEST(FingerTargets, TheAdsCloseButtonTakesAFingerUpToItsTargetEdge) {
  for (const Layout layout : kLayouts) {
    SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height));
    HeadlessGame game("targets-ad");
    sb::World& w = game.world();
    w.module<sb::UIModule>()->setMinTouchTarget(kTarget);
    auto* services = w.module<sb::ServicesModule>();
    ASSERT_NE(services, nullptr);
    const std::filesystem::path config = game.saveDir() / "ads-on.json";
    std::ofstream(config) << R"({"ads_enabled": true})";
    services->setRemoteConfigAddress("file://" + config.string());
    std::string error;
    ASSERT_TRUE(game.app().launch(error)) << error;
    for (int frame = 0; frame < 60; ++frame) game.step();  // the switch is read
    std::optional<sb::WindowRect> close = anAdUp(game, layout);
    ASSERT_TRUE(close) << "no ad came up";
    const std::vector<Control> controls = {{-1, nullptr, true, *close, "the ad's X"}};
    for (const Probe& probe : probesOf(targetOf(*close))) {
      const glm::vec2 p = probe.at;
      if (p.x < 0 || p.y < 0 || p.x >= layout.width || p.y >= layout.height) continue;
      if (!services->fullScreenOwner()) {
        ASSERT_TRUE(anAdUp(game, layout)) << "no second ad";
      }
      game.app().driver()->tap(p, kFinger);
      game.step();
      const std::string pressed = services->fullScreenOwner() ? "" : "the ad's X";
      EXPECT_EQ(misplaced(controls, p, pressed), "")
          << "a finger " << probe.where << " of the ad's X's target (" << p.x << "," << p.y << ")";
    }
  }
}

}  // namespace
}  // namespace game
