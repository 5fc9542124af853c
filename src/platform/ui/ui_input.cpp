// UIModule's input routing: the frame's pointer and key events to the controls (pointers
// captured by what they pressed, sliders dragged, key bindings, held keys and the keyboard focus).
// The draw list and the rest of the module are in ui_module.cpp.
#include "platform/ui/ui_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/handle_travel.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_rect.h"

namespace sb {

using ui_detail::HandleTravel;

// --- Input -----------------------------------------------------------------------------------

void UIModule::input(World& world) {
  InputQueue& q = world.input();
  if (FrameTap* tap = world.frameTap()) tap->inputTaken(world, q, world.inInputStep());
  settleLanguage();
  prepare();
  markShown();
  dropStaleCaptures();
  // Index loops: a binding run from here may push further events; they are handled this frame.
  for (size_t i = 0; i < q.pointers().size(); ++i) {
    PointerEvent e = q.pointers()[i];
    pointerEvent(e);
  }
  for (size_t i = 0; i < q.keys().size(); ++i) {
    KeyEvent e = q.keys()[i];
    keyEvent(e);
  }
  q.clear();
  stepHeldKeys(world.unscaledDeltaTime());
}

// Stamps the controls a player sees as this step's events begin.
void UIModule::markShown() {
  ++step_;
  for (const UINode& n : tree_.nodes())
    if (Component* c = n.control(); c && n.controlReacts() && tree_.visible(n))
      static_cast<UIComponent*>(c)->shownAtStep_ = step_;
}

bool UIModule::shownAtStepStart(const UINode& n) const {
  const Component* c = n.control();
  return c && static_cast<const UIComponent*>(c)->shownAtStep_ == step_;
}

UIModule::Capture* UIModule::captureOf(int32_t pointer) {
  for (Capture& c : captures_)
    if (c.pointer == pointer) return &c;
  return nullptr;
}

const UINode* UIModule::nodeOfComponent(const Component& c) const {
  int i = tree_.nodeOf(&c.object());
  return i < 0 ? nullptr : &tree_.nodes()[i];
}

bool UIModule::controlVisible(const Component& c) const {
  const UINode* n = nodeOfComponent(c);
  return n && n->control() == &c && n->controlReacts() && tree_.visible(*n);
}

// Gestures on controls that stopped reacting, vanished or got covered by an overlay end here,
// before this frame's events: a brake held while a full-screen ad comes up is released.
void UIModule::dropStaleCaptures() {
  for (size_t i = 0; i < captures_.size(); ++i) {
    Capture& c = captures_[i];
    if (c.kind == CaptureKind::Swallowed || c.kind == CaptureKind::Overlay) continue;
    Component* control = c.control.get();
    if (!control || !controlVisible(*control) || topOverlayAt(c.last) >= 0) {
      endCapture(c);
      c.kind = CaptureKind::Swallowed;
    }
  }
}

// --- Pointers --------------------------------------------------------------------------------

void UIModule::pointerEvent(const PointerEvent& e) {
  glm::vec2 p(e.x, e.y);
  if (e.kind == PointerEvent::Kind::Down) {
    if (Capture* old = captureOf(e.pointer)) {  // a lost Up: end that gesture first
      endCapture(*old);
      captures_.erase(captures_.begin() + (old - captures_.data()));
    }
    pointerPressed(e);
    return;
  }
  Capture* c = captureOf(e.pointer);
  if (!c) return;  // hovering, or a gesture that began before the UI existed
  c->last = p;
  if (e.kind == PointerEvent::Kind::Move) {
    pointerMoved(*c, e);
    return;
  }
  int32_t id = e.pointer;
  pointerReleased(*c, e);
  if (Capture* done = captureOf(id)) captures_.erase(captures_.begin() + (done - captures_.data()));
}

void UIModule::pointerPressed(const PointerEvent& e) {
  focus_.hide();  // a finger or the mouse has taken over
  noteInput(e.pointer > 0 ? kTouch : kMouse);
  glm::vec2 p(e.x, e.y);
  Capture c;
  c.pointer = e.pointer;
  c.last = p;
  if (int o = topOverlayAt(p); o >= 0) {
    c.kind = CaptureKind::Overlay;
    c.overlay = overlays_[o].id;
    captures_.push_back(c);
    if (overlays_[o].overlay.onPointer) overlays_[o].overlay.onPointer(e, viewport());
    return;
  }
  UITree::Hit hit = hitFor(e);
  const UINode* n = hit.control >= 0 ? &tree_.nodes()[hit.control] : nullptr;
  if (!n || !n->controlReacts() || !shownAtStepStart(*n)) {
    captures_.push_back(c);  // swallowed: nothing under it reacts, and nothing below gets it
    return;
  }
  c.control = n->control();
  if (n->button) {
    c.kind = CaptureKind::Button;
    captures_.push_back(c);
    ++n->button->holders_;
  } else if (n->hold) {
    c.kind = CaptureKind::Hold;
    captures_.push_back(c);
    n->hold->addHolder();
  } else {
    c.kind = CaptureKind::Slider;
    // A press on the handle grabs it where it is pressed (no jump); a press elsewhere on the
    // track brings the handle's centre there, and the drag goes on from that place.
    const HandleTravel travel(*n->slider, n->window, tree_.canvases()[n->canvas].scale);
    const float a = travel.along(p);
    if (travel.onHandle(a, n->slider->normalized()))
      c.grabOffset = a - travel.centreAt(n->slider->normalized());
    captures_.push_back(c);
    dragTo(*n->slider, *n, e.pointer, p, c.grabOffset);
  }
}

UITree::Hit UIModule::hitFor(const PointerEvent& e) const {
  // Pointer 0 is the mouse; fingers are 1, 2, ...
  return tree_.hitTest({e.x, e.y}, touchTargetOf(e.pointer));
}

void UIModule::pointerMoved(Capture& c, const PointerEvent& e) {
  glm::vec2 p(e.x, e.y);
  switch (c.kind) {
    case CaptureKind::Overlay:
      for (const OverlayEntry& o : overlays_)
        if (o.id == c.overlay && o.overlay.onPointer) o.overlay.onPointer(e, viewport());
      break;
    case CaptureKind::Hold: {
      // Sliding off the button (or onto whatever covers it) lets go of it.
      UITree::Hit hit = hitFor(e);
      bool still = hit.control >= 0 && tree_.nodes()[hit.control].control() == c.control.get();
      if (!still || topOverlayAt(p) >= 0) {
        endCapture(c);
        c.kind = CaptureKind::Swallowed;
      }
      break;
    }
    case CaptureKind::Slider:
      if (auto* s = dynamic_cast<Slider*>(c.control.get()))
        if (const UINode* n = nodeOfComponent(*s)) dragTo(*s, *n, e.pointer, p, c.grabOffset);
      break;
    case CaptureKind::Button:
    case CaptureKind::Swallowed:
      break;
  }
}

void UIModule::pointerReleased(Capture& c, const PointerEvent& e) {
  glm::vec2 p(e.x, e.y);
  if (c.kind == CaptureKind::Overlay) {
    for (const OverlayEntry& o : overlays_)
      if (o.id == c.overlay && o.overlay.onPointer) o.overlay.onPointer(e, viewport());
    return;
  }
  if (c.kind == CaptureKind::Button) {
    auto* b = static_cast<Button*>(c.control.get());
    UITree::Hit hit = hitFor(e);
    bool over = hit.control >= 0 && tree_.nodes()[hit.control].control() == b;
    endCapture(c);
    c.kind = CaptureKind::Swallowed;
    if (b && over && b->reacts() && topOverlayAt(p) < 0) b->onClick.invoke();
    return;
  }
  endCapture(c);
  c.kind = CaptureKind::Swallowed;
}

// Lets go of the capture's control: a pressed button unpresses (no click), a hold button loses
// a holder (onRelease when it was the last).
void UIModule::endCapture(Capture& c) {
  Component* control = c.control.get();
  if (control && c.kind == CaptureKind::Button) {
    auto* b = static_cast<Button*>(control);
    if (b->holders_ > 0) --b->holders_;
  } else if (control && c.kind == CaptureKind::Hold) {
    static_cast<HoldButton*>(control)->removeHolder();
  }
  c.control = nullptr;
}

void UIModule::cancelPointer(int32_t pointer) {
  Capture* c = captureOf(pointer);
  if (!c) return;
  endCapture(*c);
  if ((c = captureOf(pointer))) captures_.erase(captures_.begin() + (c - captures_.data()));
}

const Component* UIModule::pressedBy(int32_t pointer) const {
  for (const Capture& c : captures_)
    if (c.pointer == pointer) return c.control.get();
  return nullptr;
}

void UIModule::cancelAllPointers() {
  while (!captures_.empty()) cancelPointer(captures_.back().pointer);
}

void UIModule::dragTo(Slider& slider, const UINode& node, int32_t pointer, glm::vec2 point,
                      float grabOffset) {
  float before = slider.value();
  if (std::optional<float> exact =
          exactDragValue_ ? exactDragValue_(pointer, point) : std::nullopt) {
    slider.setValue(*exact);
  } else {
    const HandleTravel travel(slider, node.window, tree_.canvases()[node.canvas].scale);
    const float t = travel.fractionAt(travel.along(point) - grabOffset);
    slider.setValue(slider.minValue() + t * (slider.maxValue() - slider.minValue()));
  }
  if (slider.value() != before) slider.onValueChanged.invoke();
}

// --- Keys ------------------------------------------------------------------------------------

bool UIModule::keysBlocked() const {
  for (const OverlayEntry& o : overlays_)
    if (o.overlay.blocksKeys && o.overlay.blocksKeys()) return true;
  return false;
}

void UIModule::keyEvent(const KeyEvent& e) {
  auto down = std::find_if(keysDown_.begin(), keysDown_.end(),
                           [&](const std::string& k) { return sameKeyName(k, e.key); });
  if (!e.down) {
    if (down != keysDown_.end()) keysDown_.erase(down);
    for (size_t i = heldKeys_.size(); i-- > 0;) {
      if (!sameKeyName(heldKeys_[i].key, e.key)) continue;
      Ref<Component> control = heldKeys_[i].control;
      bool slider = heldKeys_[i].slider;
      heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
      if (!slider)
        if (auto* h = static_cast<HoldButton*>(control.get())) h->removeHolder();
    }
    return;
  }
  if (down != keysDown_.end()) return;  // key repeat
  noteInput(e.fromPad ? kPad : kKeys);
  if (keysBlocked()) {  // an ad is up: its overlay takes the key
    for (size_t i = overlays_.size(); i-- > 0;) {
      const UIOverlay& o = overlays_[i].overlay;
      if (o.blocksKeys && o.blocksKeys()) {
        if (o.onKey) o.onKey(e);
        break;
      }
    }
    return;
  }
  keysDown_.push_back(e.key);
  // A focus the player moved to keeps Return and Space, even where Space is also the brake.
  const bool works = sameKeyName(e.key, "Return") || sameKeyName(e.key, "Space") ||
                     sameKeyName(e.key, "Keypad Enter");
  if (works && focus_.shown() && focus_.node(tree_) >= 0 && focusTakes(e)) return;
  if (bindingTakes(e)) return;
  focusTakes(e);
}

// The topmost binding of the key whose control is on screen and not covered at its centre.
bool UIModule::bindingTakes(const KeyEvent& e) {
  const auto& bindings = tree_.keyBindings();
  const auto& order = tree_.drawOrder();
  int chosen = -1, chosenNode = -1;
  size_t chosenLayer = 0;
  for (size_t i = 0; i < bindings.size(); ++i) {
    KeyBinding* kb = bindings[i].get();
    if (!kb || !kb->isActiveAndEnabled() || !sameKeyName(kb->key, e.key)) continue;
    Object* target = kb->targetObject();
    int ni = target ? tree_.nodeOf(target) : -1;
    if (ni < 0) continue;
    const UINode& n = tree_.nodes()[ni];
    if (!tree_.visible(n) || !n.controlReacts()) continue;
    if (tree_.hitTest(n.window.center()).control != ni) continue;
    const size_t layer =
        static_cast<size_t>(std::find(order.begin(), order.end(), n.canvas) - order.begin());
    if (chosen >= 0 && (layer < chosenLayer || (layer == chosenLayer && ni < chosenNode))) continue;
    chosen = static_cast<int>(i);
    chosenNode = ni;
    chosenLayer = layer;
  }
  if (chosen < 0) return false;
  work(tree_.nodes()[chosenNode], e, bindings[static_cast<size_t>(chosen)]);
  return true;
}

bool UIModule::focusTakes(const KeyEvent& e) {
  auto held = [&](const char* k) {
    return std::any_of(keysDown_.begin(), keysDown_.end(),
                       [&](const std::string& d) { return sameKeyName(d, k); });
  };
  using Move = UIFocus::Move;
  if (sameKeyName(e.key, "Tab"))
    return focus_.move(tree_,
                       held("Left Shift") || held("Right Shift") ? Move::Previous : Move::Next);
  if (sameKeyName(e.key, "Up")) return focus_.move(tree_, Move::Up);
  if (sameKeyName(e.key, "Down")) return focus_.move(tree_, Move::Down);
  if (sameKeyName(e.key, "Left")) return focus_.move(tree_, Move::Left);
  if (sameKeyName(e.key, "Right")) return focus_.move(tree_, Move::Right);
  const bool works = sameKeyName(e.key, "Return") || sameKeyName(e.key, "Space") ||
                     sameKeyName(e.key, "Keypad Enter");
  if (!works) return false;
  const int at = focus_.shown() ? focus_.node(tree_) : -1;
  if (at < 0) return focus_.move(tree_, Move::Next);  // shows where the focus starts
  work(tree_.nodes()[at], e, {});
  return true;
}

// A key acts on a control as a finger would: a button clicks, a hold button is held until the
// key comes up, a slider moves while the key is held (bindings only).
void UIModule::work(const UINode& n, const KeyEvent& e, const Ref<KeyBinding>& binding) {
  HeldKey held{e.key, binding, n.control(), n.slider != nullptr && !n.button && !n.hold,
               !binding.get()};
  if (n.button) {
    n.button->onClick.invoke();
  } else if (n.hold) {
    heldKeys_.push_back(held);
    n.hold->addHolder();
  } else if (binding.get()) {
    heldKeys_.push_back(held);
  }
}

// Held slider keys step their slider; held keys whose control went away (or an ad came up) let go.
void UIModule::stepHeldKeys(float realDt) {
  bool blocked = !heldKeys_.empty() && keysBlocked();
  for (size_t i = heldKeys_.size(); i-- > 0;) {
    HeldKey& k = heldKeys_[i];
    Component* control = k.control.get();
    KeyBinding* kb = k.binding.get();
    // A hold button worked through the focus has no binding: the key alone holds it.
    bool live = control && (k.focus || (kb && kb->isActiveAndEnabled())) &&
                controlVisible(*control) && !blocked;
    if (!live) {
      Ref<Component> c = k.control;
      bool slider = k.slider;
      heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
      if (!slider)
        if (auto* h = static_cast<HoldButton*>(c.get())) h->removeHolder();
      continue;
    }
    if (k.slider) {
      auto* s = static_cast<Slider*>(control);
      float before = s->value();
      s->setValue(before + kb->sliderStep * realDt);  // a slider key always has its binding
      if (s->value() != before) s->onValueChanged.invoke();
    }
  }
}

}  // namespace sb
