#pragma once
// UIFocus: the keyboard's way through a screen. One control at a time has the focus; Tab moves
// it to the next control in reading order (Shift+Tab back), the arrow keys to the nearest control
// in their direction, and Return or Space works the focused control as a tap would (a hold button
// is held while the key is). The focus is drawn as a two-tone ring around its control from the
// first key that moves it until a pointer goes down.
//
// Only controls a finger could press are candidates: buttons and hold buttons that are visible,
// react, and are the topmost control at their own centre, so a dialog's dim panel keeps the
// focus inside the dialog. With no focus yet, the first key starts on the control bound to
// Return (a screen's main action) or else the first in reading order.
//
// Owned by UIModule; main thread only. Works on the tree as last laid out; a key press walks its
// nodes once and allocates nothing.

#include <glm/vec2.hpp>

#include "platform/core/object_ref.h"

namespace sb {

class Component;
class UIDrawList;
class UITree;
struct UINode;

class UIFocus {
 public:
  enum class Move { Next, Previous, Up, Down, Left, Right };

  // Moves the focus (or puts it on its first control) and shows it. False when no control can
  // take it.
  bool move(const UITree& tree, Move how);
  // The node of the focused control while it is still a candidate, else -1.
  int node(const UITree& tree) const;
  bool shown() const { return shown_; }
  void hide() { shown_ = false; }
  const Component* focused() const { return focus_.get(); }

  // Appends the focus ring (window px) when shown.
  void draw(const UITree& tree, UIDrawList& list) const;
  // The same ring around any rectangle (window px), for what overlays draw.
  static void drawRing(UIDrawList& list, float x, float y, float w, float h, float radius);

  // Whether node `i` is a control a finger could press now (see above).
  static bool candidate(const UITree& tree, int i);

 private:
  int first(const UITree& tree) const;
  int step(const UITree& tree, int from, Move how) const;

  Ref<Component> focus_;
  bool shown_ = false;
};

}  // namespace sb
