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
  bool fromPad = false;  // made by a game controller's button (the help then shows the pad)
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

  // What the player's own devices produce (the window's mouse, fingers and keys). While a replay
  // drives the world, these go aside, where the replay reads them (skip, way out), and the
  // window's size no longer changes the size the recorded touches refer to.
  void pushFromPlayer(PointerEvent e) { (replaying_ ? asidePointers_ : pointers_).push_back(e); }
  void pushFromPlayer(KeyEvent e) { (replaying_ ? asideKeys_ : keys_).push_back(std::move(e)); }
  void playerWindowSize(int w, int h) {
    if (replaying_) return;
    width = w;
    height = h;
  }
  void setReplaying(bool on) { replaying_ = on; }
  bool replaying() const { return replaying_; }
  std::vector<PointerEvent>& asidePointers() { return asidePointers_; }
  std::vector<KeyEvent>& asideKeys() { return asideKeys_; }

 private:
  std::vector<PointerEvent> pointers_;
  std::vector<KeyEvent> keys_;
  bool replaying_ = false;
  std::vector<PointerEvent> asidePointers_;
  std::vector<KeyEvent> asideKeys_;
};

}  // namespace sb
