#pragma once
// Input events as the window backend (or a scenario, or the autopilot) produces them, consumed by
// the UI in frame step 1. Coordinates are in window pixels, origin top left. Pointer 0 is the
// mouse; touch fingers are further pointers. Key names are SDL's key names ("Space", "Left", "H",
// "F11").

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int32_t pointer = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct KeyEvent {
  std::string key;
  bool down = true;
};

// The queue of one frame's events. Producers push; the UI drains it in frame step 1.
class InputQueue {
 public:
  void push(PointerEvent e) { pointers_.push_back(e); }
  void push(KeyEvent e) { keys_.push_back(std::move(e)); }
  std::vector<PointerEvent>& pointers() { return pointers_; }
  std::vector<KeyEvent>& keys() { return keys_; }
  void clear() {
    pointers_.clear();
    keys_.clear();
  }

  // The window size the pointer coordinates refer to (1280×720 headless).
  int width = 1280;
  int height = 720;

 private:
  std::vector<PointerEvent> pointers_;
  std::vector<KeyEvent> keys_;
};

}  // namespace sb
