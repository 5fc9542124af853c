#pragma once
// UITree: the UI elements of the loaded scenes, flattened into draw order and laid out in window
// pixels. Owned by UIModule; main thread only.
//
// Structure: every Canvas in the world roots a run of nodes, one per object of its subtree in
// hierarchy order (parent first, earlier siblings first); a nested Canvas roots a run of its own.
// The runs are rebuilt only when marked dirty (a UI component woke or was destroyed, a scene
// loaded) or when a node's object changed shape (destroyed, re-parented, gained a child or a
// component), which refresh() checks in one pass over the nodes. Inactive objects keep their
// nodes: activity, enabled flags and rect fields are read live at every layout and hit test.
//
// Cost: refresh() without changes is a pass of pointer compares; layout() is arithmetic over the
// nodes and sorts the few canvases; neither allocates once built.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/object_ref.h"
#include "platform/ui/ui_rect.h"

namespace sb {

class World;
class Object;
class Component;
class Canvas;
class Image;
class Text;
class Button;
class HoldButton;
class Slider;
class KeyBinding;

// A rectangle in window pixels, origin top left, +y down.
struct WindowRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  // The rectangle grown about its centre to at least `size` on each side.
  WindowRect atLeast(float size) const;
  // How far `p` is from the rectangle (0 inside).
  float distanceTo(glm::vec2 p) const;
};

struct UINode {
  Ref<Object> ref;
  Object* object = nullptr;
  int parent = -1;  // node index, -1 for the canvas object itself
  int canvas = 0;   // index into UITree::canvases()
  UIRect* rect = nullptr;
  Image* image = nullptr;
  Text* text = nullptr;
  Button* button = nullptr;
  HoldButton* hold = nullptr;
  Slider* slider = nullptr;
  // Shape at build time, compared by refresh().
  Object* parentObject = nullptr;
  size_t childCount = 0;
  size_t componentCount = 0;
  // Layout results.
  UIBox box;          // reference px, +y up
  WindowRect window;  // window px

  // The control on this object (Button, else HoldButton, else Slider), or null.
  Component* control() const;
  bool controlReacts() const;
};

struct UICanvasRun {
  Ref<Canvas> ref;
  Canvas* canvas = nullptr;
  size_t first = 0, last = 0;  // node range
  float scale = 1.0f;          // window px per reference px at the last layout
};

class UITree {
 public:
  void markDirty() { dirty_ = true; }
  // Rebuilds the runs when marked or when an element's object changed shape.
  void refresh(World& world);
  // Lays every node out for a window of width × height pixels; canvases are put in draw order.
  void layout(int width, int height);

  // Object active in the hierarchy and its canvas enabled.
  bool visible(const UINode& n) const;

  struct Hit {
    int node = -1;     // topmost visible pointer target under the point
    int control = -1;  // the nearest node at or above it that has a control
  };
  // The topmost visible element under `point` (window px), and the control that receives it.
  // With `minTarget` > 0 (a finger's press, window px), a control drawn smaller than that is
  // also hit within a rectangle of at least that size around its centre, when no control lies
  // under the point itself: the nearest such control above whatever the point is on.
  Hit hitTest(glm::vec2 point, float minTarget = 0.0f) const;

  // The node of `object`, -1 when it is not under a canvas.
  int nodeOf(const Object* object) const;

  const std::vector<UINode>& nodes() const { return nodes_; }
  std::vector<UINode>& nodes() { return nodes_; }
  const std::vector<UICanvasRun>& canvases() const { return canvases_; }
  // Canvas indices from bottom to top.
  const std::vector<int>& drawOrder() const { return order_; }
  const std::vector<Ref<KeyBinding>>& keyBindings() const { return keys_; }

 private:
  bool changed() const;
  void rebuild(World& world);
  void addSubtree(Object& object, int parent, int canvas);

  bool dirty_ = true;
  std::vector<UINode> nodes_;
  std::vector<UICanvasRun> canvases_;
  std::vector<int> order_;
  std::vector<Ref<KeyBinding>> keys_;
  std::unordered_map<const Object*, int> index_;
};

}  // namespace sb
