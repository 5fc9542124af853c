// A game controller works the game as the keys do: SDL's virtual joystick, seen as a game
// controller, pressed and pushed; the window's events turn it into the keys the UI takes, and the
// UI notes that a pad is in use. Its own process: it opens the only window of its run.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/window.h"
#include "platform/store/memory_store.h"
#include "platform/ui/ui_module.h"

namespace sb {
namespace {

TEST(Gamepad, ButtonsSticksAndTriggersArriveAsTheKeys) {
  WindowOptions options;
  options.width = 800;
  options.height = 450;
  std::string error;
  auto window = Window::open(options, error);
  ASSERT_NE(window, nullptr) << error;
  MemoryStore store;
  World world(store);
  UIModule& ui = world.addModule(std::make_unique<UIModule>(world));

  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(device));
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr);
  // The keys the window hands to the UI over a few frames, as "Name+" (down) and "Name-" (up).
  auto keysAfter = [&](auto&& work) {
    world.input().clear();
    work();
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) {
      window->pumpEvents(world);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const KeyEvent& k : world.input().keys()) {
      EXPECT_TRUE(k.fromPad);
      keys.push_back(k.key + (k.down ? "+" : "-"));
    }
    return keys;
  };
  using Keys = std::vector<std::string>;
  // A trigger at rest is at the raw axis's end (SDL maps it to 0 pressure), a stick in the middle.
  auto rest = [](int axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
               ? SDL_JOYSTICK_AXIS_MIN
               : 0;
  };
  for (int axis : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
    SDL_JoystickSetVirtualAxis(stick, axis, static_cast<Sint16>(rest(axis)));
  keysAfter([] {});  // the controller is opened as it arrives, its triggers at rest

  struct Case {
    const char* what;
    int button, axis, value;
    Keys pressed, released;
  };
  const Case cases[] = {
      {"A works the focus", SDL_CONTROLLER_BUTTON_A, -1, 0, {"Return+"}, {"Return-"}},
      {"B goes back", SDL_CONTROLLER_BUTTON_B, -1, 0, {"Escape+"}, {"Escape-"}},
      {"Start pauses", SDL_CONTROLLER_BUTTON_START, -1, 0, {"Escape+"}, {"Escape-"}},
      {"Y sounds the horn", SDL_CONTROLLER_BUTTON_Y, -1, 0, {"H+"}, {"H-"}},
      {"the D-pad moves", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, {"Down+"}, {"Down-"}},
      {"a shoulder holds RIGHT",
       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
       -1,
       0,
       {"Right+"},
       {"Right-"}},
      {"the stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -30000, {"Up+"}, {"Up-"}},
      {"the stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -30000, {"Left+"}, {"Left-"}},
      {"a light touch of the stick", -1, SDL_CONTROLLER_AXIS_LEFTX, 8000, {}, {}},
      {"the right trigger, speed", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, {"Up+"}, {"Up-"}},
      {"the left trigger, brake",
       -1,
       SDL_CONTROLLER_AXIS_TRIGGERLEFT,
       30000,
       {"Space+"},
       {"Space-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto to = [&](bool on) {
      if (c.button >= 0)
        SDL_JoystickSetVirtualButton(stick, c.button, on ? 1 : 0);
      else
        SDL_JoystickSetVirtualAxis(stick, c.axis, static_cast<Sint16>(on ? c.value : rest(c.axis)));
    };
    EXPECT_EQ(keysAfter([&] { to(true); }), c.pressed);
    EXPECT_EQ(keysAfter([&] { to(false); }), c.released);
  }
  // The D-pad and the stick both on Up: one key, down with the first and up with the last.
  EXPECT_EQ(
      keysAfter([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1); }),
      Keys{"Up+"});
  EXPECT_EQ(
      keysAfter([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000); }),
      Keys{});
  EXPECT_EQ(
      keysAfter([&] { SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0); }),
      Keys{});
  EXPECT_EQ(keysAfter([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0); }),
            Keys{"Up-"});
  EXPECT_NE(ui.inputsUsed() & UIModule::kPad, 0u);

  // Unplugged while the brake is held: the brake lets go.
  keysAfter([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000); });
  SDL_JoystickClose(stick);
  EXPECT_EQ(keysAfter([&] { SDL_JoystickDetachVirtual(device); }), Keys{"Space-"});
}

}  // namespace
}  // namespace sb
