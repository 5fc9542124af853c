// Every control on every screen takes a finger up to the edge of its target (at least 48 px
// each way, about 9 mm on the smallest phone, centred on the control) and not past it; where
// two targets meet, the control nearer to the finger takes it. Each screen is opened the way a
// player opens it and laid out at two phone sizes; every control a finger could reach is then
// pressed by a finger just inside and just outside each side of its target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "headless_game.h"
#include "platform/core/world.h"
#include "platform/script/scripted_driver.h"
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
  s.setInt("LeftHanded", 2);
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

const Screen kScreens[] = {
    {"main menu", "MainMenu", noSave, {}, {"WatchVideo"}},
    {"settings", "MainMenu", noSave, {"Settings"}},
    {"exit prompt", "MainMenu", noSave, {"Exit"}},
    {"controls help", "MainMenu", noSave, {"Keys"}},
    {"mode cards", "Selection", unlocked, {}, {"WatchVideo"}},
    {"city levels", "Selection", unlocked, {"CityCard"}},
    {"forest levels", "Selection", unlocked, {"ForestCard"}},
    {"locked level note", "Selection", unlocked, {"CityCard", "Lock"}},
    {"settings over the levels", "Selection", unlocked, {"CityCard", "Settings"}},
    {"trains", "TrainSelection", noSave, {}, {"WatchVideo"}},
    {"a train for sale", "TrainSelection", noSave, {"Right"}, {"WatchVideo"}},
    {"buy dialog", "TrainSelection", rich, {"Right", "Buy"}},
    {"not enough money", "TrainSelection", poor, {"Right", "Buy"}},
    {"level complete",
     "GameOver",
     [](sb::Store& s) { result(s, stored::kLevelComplete); },
     {},
     {"WatchReplay"}},
    {"level failed",
     "GameOver",
     [](sb::Store& s) { result(s, stored::kLevelFailed); },
     {},
     {"WatchReplay"}},
    {"cut scene, seen before",
     "CutScene",
     [](sb::Store& s) { s.setInt(stored::kSkip, 1); },
     {},
     {"SkipCanvas"}},
    {"driving", "GamePlay", cityLevel, {}},
    {"a driving hint", "GamePlay", cityLevel, {}, {"Hint"}},
    {"driving, every notice up",
     "GamePlay",
     cityLevel,
     {},
     {"Notice", "GhostTime", "JunctionCue", "SpeedWarning", "ReduceSpeedText"}},
    {"driving, left-handed", "GamePlay", leftHanded, {}},
    {"pause panel", "GamePlay", cityLevel, {"PauseButton"}},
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

std::string describe(const std::vector<Control>& controls, const sb::Component* c) {
  for (const Control& k : controls)
    if (k.component == c) return k.name;
  return c ? "a control not on screen" : "nothing";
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
    ASSERT_FALSE(controls.empty()) << screen.name;
    for (const Control& c : controls) {
      if (!c.reacts) continue;
      const sb::WindowRect t = targetOf(c.drawn);
      const glm::vec2 mid = t.center();
      const float left = t.x, right = t.x + t.w, top = t.y, bottom = t.y + t.h;
      // Just inside and just outside the middle of each side of the target, and its corners.
      const struct {
        const char* side;
        glm::vec2 inside, outside;
      } probes[] = {
          {"left", {left + 1, mid.y}, {left - 1, mid.y}},
          {"right", {right - 1, mid.y}, {right + 1, mid.y}},
          {"top", {mid.x, top + 1}, {mid.x, top - 1}},
          {"bottom", {mid.x, bottom - 1}, {mid.x, bottom + 1}},
          {"top left", {left + 1, top + 1}, {left - 1, top - 1}},
          {"top right", {right - 1, top + 1}, {right + 1, top - 1}},
          {"bottom left", {left + 1, bottom - 1}, {left - 1, bottom + 1}},
          {"bottom right", {right - 1, bottom - 1}, {right + 1, bottom + 1}},
      };
      for (const auto& probe : probes) {
        for (const glm::vec2 p : {probe.inside, probe.outside}) {
          if (p.x < 0 || p.y < 0 || p.x >= layout.width || p.y >= layout.height) continue;
          if (ui.overlayCovers(p)) continue;  // a banner takes it, whatever is beneath
          const std::vector<const Control*> owners = rightfulOwners(controls, p);
          const sb::Component* pressed = pressAt(game, p);
          const bool within = p == probe.inside;
          bool rightful = owners.empty() ? pressed == nullptr : false;
          for (const Control* o : owners)
            rightful = rightful || (o->reacts ? pressed == o->component : pressed == nullptr);
          std::ostringstream where;
          where << screen.name << " at " << layout.width << "x" << layout.height << ": a finger "
                << (within ? "inside" : "outside") << " the " << probe.side << " of " << c.name
                << "'s target (" << p.x << "," << p.y << ") pressed " << describe(controls, pressed)
                << ", but "
                << (owners.empty() ? std::string("no target takes it")
                                   : "it is nearest " + owners[0]->name);
          EXPECT_TRUE(rightful) << where.str();
        }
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

}  // namespace
}  // namespace game
