#pragma once
// Gamepad: a game controller as the keyboard's keys, so every screen and the drive work by the pad
// exactly as by the keys (key_binding.h, ui_focus.h). SDL's game controller mapping names the
// buttons; in the page SDL reads the browser's Gamepad API the same way.
//
//   D-pad, left stick          Up, Down, Left, Right: the focus in the menus; while driving Up
//                              and Down move the speed lever, Left and Right hold the junction's
//                              buttons
//   right trigger              Up while pressed: the speed lever, as the stick's up
//   left trigger               Space while pressed: the brake
//   shoulders                  Left, Right: the junction's buttons
//   A                          Return: works the focused control
//   B, Start                   Escape: back, and pause while driving
//   Y                          H: the horn
//
// A key held by two controls (the D-pad and the stick) goes down with the first and up with the
// last. Main thread only.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sb {

class InputQueue;

class Gamepad {
 public:
  Gamepad();
  ~Gamepad();
  Gamepad(const Gamepad&) = delete;
  Gamepad& operator=(const Gamepad&) = delete;

  // Takes a controller event (device added or removed, button, axis); false for any other event.
  // The keys it makes go to `in` as the player's.
  bool handle(const SDL_Event& e, InputQueue& in);
  // Whether a pad's button or axis has been worked since the last call.
  bool takeUsed();

 private:
  enum Key { kUp, kDown, kLeft, kRight, kReturn, kEscape, kSpace, kHorn, kKeyCount };
  // The held controls an axis or a button contributes to a key; one bit per source.
  void set(Key key, uint32_t source, bool held, InputQueue& in);
  void button(uint8_t b, bool down, InputQueue& in);
  void axis(uint8_t a, int16_t value, InputQueue& in);

  std::vector<SDL_GameController*> open_;
  std::array<uint32_t, kKeyCount> holders_{};
  bool used_ = false;
};

}  // namespace sb
