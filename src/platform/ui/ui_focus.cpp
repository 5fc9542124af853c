/*
 * Moves the keyboard focus between controls and draws its ring. The focus is kept as a reference
 * to the component, not a node index, and node() looks it up in the tree and checks it afresh on
 * each use. move() starts from that node, takes its target from first() or step(), and stores the
 * control there. draw() appends a ring only while the focus is shown and its control still
 * qualifies.
 */
#include "platform/ui/ui_focus.h"

#include <cmath>
#include <limits>

#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_tree.h"

namespace sb {

namespace {

// The ring: a dark band outside a bright one, so it shows on light and dark faces alike.
const glm::vec4 kRingOuter{0.02f, 0.02f, 0.03f, 0.95f};
const glm::vec4 kRingInner{1.0f, 0.86f, 0.1f, 1.0f};
constexpr float kRingWidth = 3.0f;  // window px, each band

// With heights 40 and 60 the gap is 20: centres 15 px apart vertically count as one row and go by
// x, centres 25 px apart go by y.
bool readsBefore(const WindowRect& a, const WindowRect& b) {
  // Rows first (centres more than half the smaller height apart), then left to right.
  const float rowGap = 0.5f * std::min(a.h, b.h);
  if (std::fabs(a.center().y - b.center().y) > rowGap) return a.center().y < b.center().y;
  return a.center().x < b.center().x;
}

}  // namespace

// Takes any index, including the -1 of a failed lookup, so callers need not check first. Sliders
// do not qualify.
bool UIFocus::candidate(const UITree& tree, int i) {
  if (i < 0 || static_cast<size_t>(i) >= tree.nodes().size()) return false;
  const UINode& n = tree.nodes()[static_cast<size_t>(i)];
  if (!(n.button || n.hold) || !n.controlReacts() || !tree.visible(n)) return false;
  if (n.window.w <= 0.0f || n.window.h <= 0.0f) return false;
  // Something else on top at the centre disqualifies the control, even if its edges are still
  // free.
  return tree.hitTest(n.window.center()).control == i;
}

// A focused control that no longer qualifies gives -1 but stays in focus_, so it has the focus
// again once a dialog over it closes, unless move() chose another meanwhile.
int UIFocus::node(const UITree& tree) const {
  const Component* c = focus_.get();
  if (!c) return -1;
  const int i = tree.nodeOf(&c->object());
  return candidate(tree, i) ? i : -1;
}

int UIFocus::first(const UITree& tree) const {
  // The screen's main action: a button that Return works.
  for (const Ref<KeyBinding>& ref : tree.keyBindings()) {
    const KeyBinding* kb = ref.get();
    if (!kb || !kb->isActiveAndEnabled() || kb->key != "Return") continue;
    const Object* target = kb->targetObject();
    const int i = target ? tree.nodeOf(target) : -1;
    if (candidate(tree, i)) return i;
  }
  // No usable Return binding: take the candidate that reads before the others.
  int best = -1;
  for (size_t i = 0; i < tree.nodes().size(); ++i)
    if (candidate(tree, static_cast<int>(i)) &&
        (best < 0 || readsBefore(tree.nodes()[i].window, tree.nodes()[best].window)))
      best = static_cast<int>(i);
  return best;
}

// `from` must be a valid node index. Returns -1 when nothing qualifies; arrow keys never set
// `wrap`, so they stop at the edge.
int UIFocus::step(const UITree& tree, int from, Move how) const {
  const WindowRect& here = tree.nodes()[static_cast<size_t>(from)].window;
  const glm::vec2 c = here.center();
  int best = -1;
  float bestScore = std::numeric_limits<float>::max();
  int wrap = -1;  // Tab past the last control comes round to the first (and back)
  for (size_t k = 0; k < tree.nodes().size(); ++k) {
    const int i = static_cast<int>(k);
    if (i == from || !candidate(tree, i)) continue;
    const WindowRect& r = tree.nodes()[k].window;
    if (how == Move::Next || how == Move::Previous) {
      const bool next = how == Move::Next;
      const bool after = next ? readsBefore(here, r) : readsBefore(r, here);
      const WindowRect* w = wrap < 0 ? nullptr : &tree.nodes()[static_cast<size_t>(wrap)].window;
      if (!after) {
        // Among controls on the wrong side, keeps the far end of the order. In a row A, B, C, Next
        // from C finds nothing after it and wraps to A.
        if (!w || (next ? readsBefore(r, *w) : readsBefore(*w, r))) wrap = i;
        continue;
      }
      const WindowRect* b = best < 0 ? nullptr : &tree.nodes()[static_cast<size_t>(best)].window;
      if (!b || (next ? readsBefore(r, *b) : readsBefore(*b, r))) best = i;
      continue;
    }
    const glm::vec2 d = r.center() - c;
    float along = 0.0f, across = 0.0f;
    switch (how) {
      case Move::Up:
        along = -d.y, across = d.x;
        break;
      case Move::Down:
        along = d.y, across = d.x;
        break;
      case Move::Left:
        along = -d.x, across = d.y;
        break;
      default:
        along = d.x, across = d.y;
        break;
    }
    // Drops controls behind or level with this one in the key's direction.
    if (along <= 1.0f) continue;
    // Sideways distance counts double, favouring controls straight ahead: 100 px down and 0 aside
    // scores 100, beating 60 down and 30 aside at 120.
    const float score = along + 2.0f * std::fabs(across);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best >= 0 ? best : wrap;
}

bool UIFocus::move(const UITree& tree, Move how) {
  const int at = node(tree);
  // The first key only shows where the focus is.
  int to = at < 0 ? first(tree) : (shown_ ? step(tree, at, how) : at);
  // With no neighbour that way the focus stays put, and the move still counts as done.
  if (to < 0) to = at;
  if (to < 0) return false;
  focus_ = tree.nodes()[static_cast<size_t>(to)].control();
  shown_ = true;
  return true;
}

void UIFocus::draw(const UITree& tree, UIDrawList& list) const {
  if (!shown_) return;
  const int i = node(tree);
  if (i < 0) return;
  const UINode& n = tree.nodes()[static_cast<size_t>(i)];
  const WindowRect& r = n.window;
  // The corner radius is in canvas units, the node's rectangle already in window pixels.
  const float scale = tree.canvases()[static_cast<size_t>(n.canvas)].scale;
  drawRing(list, r.x, r.y, r.w, r.h, n.image ? n.image->cornerRadius * scale : 0.0f);
}

void UIFocus::drawRing(UIDrawList& list, float x, float y, float w, float h, float radius) {
  // Outlines lie inside their rectangle's edge, so growing by 6 px and then 3 px puts the bands
  // side by side, the inner one ending at the control's edge. The radius grows equally to keep the
  // corners parallel.
  for (int band = 2; band >= 1; --band) {
    const float g = kRingWidth * static_cast<float>(band);
    list.addRect(x - g, y - g, w + 2 * g, h + 2 * g, glm::vec4(0.0f), radius + g,
                 band == 2 ? kRingOuter : kRingInner, kRingWidth);
  }
}

}  // namespace sb
