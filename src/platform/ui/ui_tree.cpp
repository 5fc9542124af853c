/*
 * Flattens each canvas's objects into one array of nodes, places them in window pixels and finds
 * the element under a point. The order of calls matters: refresh() rebuilds stale arrays, layout()
 * then sorts the canvases and fills in the rectangles, and hitTest() reads both results. A
 * parent's node comes before its children's, so layout runs forwards through a canvas's nodes,
 * while hit testing runs backwards to meet the topmost first.
 */
#include "platform/ui/ui_tree.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace sb {

Component* UINode::control() const {
  if (button) return button;
  if (hold) return hold;
  return slider;
}

// Tests the kinds in the same order as control(), so an object with both a Button and a Slider
// answers for its Button; false without a control.
bool UINode::controlReacts() const {
  if (button) return button->reacts();
  if (hold) return hold->reacts();
  return slider && slider->reacts();
}

bool UITree::changed() const {
  for (const UINode& n : nodes_) {
    // Checked first: the raw object pointer below is followed only while the ref still resolves.
    if (!n.ref.get()) return true;
    if (n.object->parent() != n.parentObject || n.object->childCount() != n.childCount ||
        n.object->components().size() != n.componentCount)
      return true;
  }
  for (const UICanvasRun& c : canvases_)
    if (!c.ref.get()) return true;
  for (const auto& k : keys_)
    if (!k.get()) return true;
  return false;
}

void UITree::refresh(World& world) {
  if (dirty_ || changed()) rebuild(world);
}

void UITree::rebuild(World& world) {
  dirty_ = false;
  nodes_.clear();
  canvases_.clear();
  keys_.clear();
  index_.clear();
  for (const auto& o : world.objects()) {
    if (o->destroyRequested()) continue;
    for (const auto& c : o->components()) {
      if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
        UICanvasRun run;
        run.ref = canvas;
        run.canvas = canvas;
        canvases_.push_back(run);
      } else if (auto* key = dynamic_cast<KeyBinding*>(c.get())) {
        keys_.push_back(key);
      }
    }
  }
  // Runs are half-open ranges laid end to end: canvases of 3 and 2 nodes get 0..3 and 3..5.
  for (size_t i = 0; i < canvases_.size(); ++i) {
    canvases_[i].first = nodes_.size();
    addSubtree(canvases_[i].canvas->object(), -1, static_cast<int>(i));
    canvases_[i].last = nodes_.size();
  }
  order_.resize(canvases_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
}

void UITree::addSubtree(Object& object, int parent, int canvas) {
  UINode n;
  n.ref = &object;
  n.object = &object;
  n.parent = parent;
  n.canvas = canvas;
  n.rect = object.getComponent<UIRect>();
  n.image = object.getComponent<Image>();
  n.text = object.getComponent<Text>();
  n.button = object.getComponent<Button>();
  n.hold = object.getComponent<HoldButton>();
  n.slider = object.getComponent<Slider>();
  n.parentObject = object.parent();
  n.childCount = object.childCount();
  n.componentCount = object.components().size();
  // Children keep this index rather than a pointer, because the recursion can reallocate nodes_.
  int self = static_cast<int>(nodes_.size());
  nodes_.push_back(n);
  index_[&object] = self;
  for (Object* child : object.children()) {
    if (child->destroyRequested() || child->getComponent<Canvas>()) continue;  // own run
    addSubtree(*child, self, canvas);
  }
}

void UITree::layout(int width, int height) {
  glm::vec2 window(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  // Draw order: by sortOrder, scene order among equals. Few canvases: insertion sort, no
  // allocation.
  for (size_t i = 1; i < order_.size(); ++i) {
    int v = order_[i];
    size_t j = i;
    auto key = [&](int c) { return canvases_[c].canvas->sortOrder; };
    // order_ keeps the last layout's order, so equal keys fall back to the canvas index: [1, 0]
    // returns to [0, 1] once both sortOrders match.
    while (j > 0 &&
           (key(order_[j - 1]) > key(v) || (key(order_[j - 1]) == key(v) && order_[j - 1] > v))) {
      order_[j] = order_[j - 1];
      --j;
    }
    order_[j] = v;
  }
  for (UICanvasRun& run : canvases_) {
    run.scale = run.canvas->scaleFor(window);
    UIBox root{0.0f, 0.0f, window.x / run.scale, window.y / run.scale};
    // Going forwards, the parent's box is already this layout's when a child reads it.
    for (size_t i = run.first; i < run.last; ++i) {
      UINode& n = nodes_[i];
      const UIBox& parent = n.parent < 0 ? root : nodes_[n.parent].box;
      // The canvas object itself covers the window whatever its UIRect says.
      n.box = (n.parent >= 0 && n.rect) ? n.rect->place(parent) : parent;
      n.window.x = n.box.x * run.scale;
      n.window.w = n.box.w * run.scale;
      n.window.h = n.box.h * run.scale;
      // Flips +y up to +y down by measuring from the box's top edge: y 10, h 50 at scale 2 in a
      // 720 px window gives 720 - 120 = 600.
      n.window.y = window.y - (n.box.y + n.box.h) * run.scale;
    }
  }
}

bool UITree::visible(const UINode& n) const {
  const Canvas* c = canvases_[n.canvas].canvas;
  return n.object->activeInHierarchy() && c->enabled() && c->object().activeInHierarchy();
}

// Each axis grows on its own: 20 wide at x 100 with size 44 becomes 44 wide at x 88, and a side
// already long enough stays.
WindowRect WindowRect::atLeast(float size) const {
  WindowRect r = *this;
  if (r.w < size) {
    r.x -= (size - r.w) * 0.5f;
    r.w = size;
  }
  if (r.h < size) {
    r.y -= (size - r.h) * 0.5f;
    r.h = size;
  }
  return r;
}

float WindowRect::distanceTo(glm::vec2 p) const {
  const float dx = std::max({x - p.x, 0.0f, p.x - (x + w)});
  const float dy = std::max({y - p.y, 0.0f, p.y - (y + h)});
  return std::hypot(dx, dy);
}

UITree::Hit UITree::hitTest(glm::vec2 point, float minTarget) const {
  Hit exact;
  size_t exactRun = order_.size();  // the canvas (index into order_) of the exact hit
  for (size_t k = order_.size(); k-- > 0 && exact.node < 0;) {
    const UICanvasRun& run = canvases_[order_[k]];
    if (!run.canvas->isActiveAndEnabled()) continue;
    for (size_t i = run.last; i-- > run.first;) {
      const UINode& n = nodes_[i];
      if (!n.object->activeInHierarchy() || !n.window.contains(point)) continue;
      bool target = n.control() || (n.image && n.image->enabled() && n.image->raycastTarget) ||
                    (n.text && n.text->enabled() && n.text->raycastTarget);
      if (!target) continue;
      exact.node = static_cast<int>(i);
      exactRun = k;
      for (int j = exact.node; j >= 0; j = nodes_[j].parent) {
        if (nodes_[j].control()) {
          exact.control = j;
          break;
        }
      }
      break;
    }
  }
  // A control under the point ends the search even when it does not react, so a press on it never
  // slips to a neighbour.
  if (minTarget <= 0.0f || exact.control >= 0) return exact;
  // A finger missed every control by a little: the nearest small control whose grown rectangle
  // takes the point, in the exact hit's canvas above the element hit, or in a canvas above it.
  Hit grown;
  // Rules out no candidate: a grown rectangle reaches at most half of minTarget past each drawn
  // edge, about 0.71 of it at a corner. The strict comparison below keeps the upper control on a
  // tie.
  float best = minTarget;
  for (size_t k = order_.size(); k-- > 0;) {
    const UICanvasRun& run = canvases_[order_[k]];
    if (!run.canvas->isActiveAndEnabled()) continue;
    // Later nodes of the same canvas are drawn above the hit element, its children included.
    // Without an exact hit, exactRun matches no k and every active canvas is searched whole.
    const size_t from = k == exactRun ? static_cast<size_t>(exact.node) + 1 : run.first;
    for (size_t i = run.last; i-- > from;) {
      const UINode& n = nodes_[i];
      if (!n.control() || !n.controlReacts() || !n.object->activeInHierarchy()) continue;
      if (!n.window.atLeast(minTarget).contains(point)) continue;
      const float d = n.window.distanceTo(point);
      if (d < best) {
        best = d;
        grown.node = grown.control = static_cast<int>(i);
      }
    }
    if (k == exactRun) break;  // nothing below the element the point is on
  }
  return grown.control >= 0 ? grown : exact;
}

int UITree::nodeOf(const Object* object) const {
  auto it = index_.find(object);
  return it == index_.end() ? -1 : it->second;
}

}  // namespace sb
