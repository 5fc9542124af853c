// ScriptedDriver. Sections: set-up · queries · pointer path · scripted holds · exact drags.
#include "platform/script/scripted_driver.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_tree.h"

namespace sb {

namespace {

// A binding that calls `type`.`op` (with an argument reading `arg`, when given).
bool bindsOp(const Event& event, std::string_view type, std::string_view op,
             const std::optional<std::string>& arg) {
  for (const Binding& b : event.bindings()) {
    Component* target = b.target.get();
    if (!target || !b.op || b.op->name != op || target->type().name != type) continue;
    // With no argument given, whichever argument the binding carries will do; otherwise its text
    // must equal the script's, so an int32 3 matches "3".
    if (!arg || ScriptedDriver::argText(b.arg) == *arg) return true;
  }
  return false;
}

// Scripted fingers use ids from here up, clear of the mouse (0) and real touches.
constexpr int32_t kFirstScriptedFinger = 100;

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------

ScriptedDriver::ScriptedDriver(World& world, UIModule& ui) : world_(world), ui_(ui) {
  ui_.setExactDragValue(
      [this](int32_t pointer, glm::vec2 point) { return takeExactDrag(pointer, point); });
}

ScriptedDriver::~ScriptedDriver() {
  // The hook holds this driver's address, so it is taken back before the driver goes; the UI
  // module must therefore outlive it.
  ui_.setExactDragValue(nullptr);
}

const UINode* ScriptedDriver::nodeOf(const Component& element) {
  const UITree& tree = ui_.laidOut();
  const int i = tree.nodeOf(&element.object());
  // A negative index means that the element's object is not in the layout. The pointer leads into
  // the tree's own nodes, so use it at once and do not store it.
  return i < 0 ? nullptr : &tree.nodes()[static_cast<size_t>(i)];
}

// --- Queries ---------------------------------------------------------------------------------

std::string ScriptedDriver::argText(const Value& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  char buf[32];
  if (const auto* f = std::get_if<float>(&v)) {
    // %g drops trailing zeros: a float 2.0 reads "2" and 0.5 reads "0.5", so a script has to write
    // the argument that way.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(*f));
    return buf;
  }
  if (const auto* d = std::get_if<double>(&v)) {
    std::snprintf(buf, sizeof buf, "%g", *d);
    return buf;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* o = std::get_if<Ref<Object>>(&v)) return o->get() ? (*o)->name() : "";
  return "";
}

Button* ScriptedDriver::findButton(std::string_view type, std::string_view op,
                                   std::optional<std::string> arg) {
  const UITree& tree = ui_.laidOut();
  Button* candidate = nullptr;
  for (const UINode& n : tree.nodes()) {
    if (!n.button || !n.button->reacts() || !tree.visible(n)) continue;
    if (!bindsOp(n.button->onClick, type, op, arg)) continue;
    // The first pressable match wins; failing that, the first covered one is returned, so that the
    // caller can tell covered from absent.
    if (isPressable(*n.button)) return n.button;
    if (!candidate) candidate = n.button;
  }
  return candidate;
}

HoldButton* ScriptedDriver::findHoldButton(std::string_view type, std::string_view op) {
  const UITree& tree = ui_.laidOut();
  HoldButton* candidate = nullptr;
  for (const UINode& n : tree.nodes()) {
    if (!n.hold || !n.hold->reacts() || !tree.visible(n)) continue;
    if (!bindsOp(n.hold->onPress, type, op, std::nullopt)) continue;
    if (isPressable(*n.hold)) return n.hold;
    if (!candidate) candidate = n.hold;
  }
  return candidate;
}

Slider* ScriptedDriver::findSlider(std::string_view type, std::string_view field) {
  for (const auto& o : world_.objects()) {
    if (!o->activeInHierarchy() || o->destroyRequested()) continue;
    for (const auto& c : o->components()) {
      if (c->type().name != type) continue;
      const FieldInfo* f = c->type().field(field);
      // The first live component of the type settles the search: if its field is missing, an array
      // or no component reference, later ones are not tried.
      if (!f || f->kind != FieldKind::Component || f->array) return nullptr;
      Value v = f->get(*c);
      const auto* ref = std::get_if<Ref<Component>>(&v);
      return ref ? dynamic_cast<Slider*>(ref->get()) : nullptr;
    }
  }
  return nullptr;
}

bool ScriptedDriver::isVisible(const Component& element) {
  const UINode* n = nodeOf(element);
  return n && ui_.laidOut().visible(*n);
}

bool ScriptedDriver::isPressable(const Component& element) {
  const UINode* n = nodeOf(element);
  const UITree& tree = ui_.laidOut();
  // The node's control must be this very component, since a node is found by object and the object
  // may carry other components.
  if (!n || n->control() != &element || !n->controlReacts() || !tree.visible(*n)) return false;
  const glm::vec2 c = n->window.center();
  // The overlay is asked separately, before the tree's own hit test; both look at the centre
  // alone, so a button with just an edge covered still counts as pressable.
  if (ui_.overlayCovers(c)) return false;
  const UITree::Hit hit = tree.hitTest(c);
  return hit.control >= 0 && tree.nodes()[static_cast<size_t>(hit.control)].control() == &element;
}

std::optional<glm::vec2> ScriptedDriver::centerOf(const Component& element) {
  const UINode* n = nodeOf(element);
  if (!n) return std::nullopt;
  return n->window.center();
}

// --- Pointer path ----------------------------------------------------------------------------

void ScriptedDriver::pointerDown(int32_t pointer, glm::vec2 p) {
  // Queues the event and returns; the UI reacts when it next reads the input, at once through
  // deliverNow.
  world_.input().push(PointerEvent{PointerEvent::Kind::Down, pointer, p.x, p.y});
}

void ScriptedDriver::pointerMove(int32_t pointer, glm::vec2 p) {
  world_.input().push(PointerEvent{PointerEvent::Kind::Move, pointer, p.x, p.y});
}

void ScriptedDriver::pointerUp(int32_t pointer, glm::vec2 p) {
  world_.input().push(PointerEvent{PointerEvent::Kind::Up, pointer, p.x, p.y});
}

void ScriptedDriver::tap(glm::vec2 point, int32_t pointer) {
  pointerDown(pointer, point);
  pointerUp(pointer, point);
}

bool ScriptedDriver::tapElement(const Component& element) {
  // Does not ask whether the element is pressable: the tap goes to its centre, and whatever lies
  // on top there may take it, so callers check first.
  auto c = centerOf(element);
  if (!c) return false;
  tap(*c);
  return true;
}

void ScriptedDriver::deliverNow() {
  ui_.input(world_);
}

// --- Scripted holds --------------------------------------------------------------------------

bool ScriptedDriver::holdElement(const HoldButton& button) {
  // Drops holds whose button no longer exists, which also frees their finger ids for the search
  // below.
  std::erase_if(scriptedHolds_, [](const ScriptedHold& h) { return !h.button.get(); });
  for (const ScriptedHold& h : scriptedHolds_)
    if (h.button.get() == &button) return false;
  auto c = centerOf(button);
  if (!c) return false;
  int32_t id = kFirstScriptedFinger;
  // Takes the lowest free id: with 100 and 102 in use, the new finger is 101, so two holds do not
  // share a pointer.
  while (std::any_of(scriptedHolds_.begin(), scriptedHolds_.end(),
                     [id](const ScriptedHold& h) { return h.pointer == id; }))
    ++id;
  // The point is stored so that the release comes up where the finger went down, even if the
  // button has moved since.
  scriptedHolds_.push_back({Ref<Component>(const_cast<HoldButton*>(&button)), id, *c});
  pointerDown(id, *c);
  return true;
}

bool ScriptedDriver::releaseElement(const HoldButton& button) {
  for (auto it = scriptedHolds_.begin(); it != scriptedHolds_.end(); ++it) {
    if (it->button.get() != &button) continue;
    // Sent before the erase, which would invalidate the iterator that it reads.
    pointerUp(it->pointer, it->point);
    scriptedHolds_.erase(it);
    return true;
  }
  return false;
}

// --- Exact drags -----------------------------------------------------------------------------

bool ScriptedDriver::dragSlider(const Slider& slider, float value, int32_t pointer) {
  // A finger's drag: down on the handle where it is, along to the handle's place for `value`
  // (taken exactly when the slider receives it), up there.
  const float range = slider.maxValue() - slider.minValue();
  // Handle position from 0 to 1: for a range of 0 to 10, 4 gives 0.4 and 15 is clamped to 1,
  // though the recorded value stays 15. An empty range gives 0 instead of a division by zero.
  const float t = range > 0.0f ? std::clamp((value - slider.minValue()) / range, 0.0f, 1.0f) : 0.0f;
  const std::optional<glm::vec2> from = ui_.handleCentre(slider, slider.normalized());
  const std::optional<glm::vec2> to = ui_.handleCentre(slider, t);
  if (!from || !to) return false;
  // Recorded before the events are queued, so that takeExactDrag finds it when the slider receives
  // the move.
  exactDrags_.push_back({pointer, *to, value});
  if (FrameTap* tap = world_.frameTap()) tap->exactDrag(world_, pointer, to->x, to->y, value);
  pointerDown(pointer, *from);
  pointerMove(pointer, *to);
  pointerUp(pointer, *to);
  return true;
}

// Records the expectation alone; the pointer events, with the same id and point, have to be pushed
// separately.
void ScriptedDriver::expectExactDrag(int32_t pointer, glm::vec2 point, float value) {
  exactDrags_.push_back({pointer, point, value});
}

// The UI asks this for every slider drag: a drag this driver scripted, reaching the slider at
// the place it aimed for, takes the value it was scripted with (once).
std::optional<float> ScriptedDriver::takeExactDrag(int32_t pointer, glm::vec2 point) {
  auto exact = std::find_if(exactDrags_.begin(), exactDrags_.end(), [&](const ExactDrag& d) {
    // The point is compared exactly, without tolerance, and of several equal entries the oldest is
    // taken first.
    return d.pointer == pointer && d.point == point;
  });
  if (exact == exactDrags_.end()) return std::nullopt;
  const float value = exact->value;
  exactDrags_.erase(exact);
  return value;
}

}  // namespace sb
