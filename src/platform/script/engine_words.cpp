/*
 * Adds the pointer, key and audio words to a runner's tables as lambdas that hold a pointer to it.
 * An action checks its argument count, looks its target up by the Type.Operation or Type.field
 * named in the script, queues input events, then calls deliver so the UI handles them before the
 * next script line. The conditions queue nothing and just report what they find. Failures leave as
 * ScenarioError, which the runner catches and prefixes with the script position.
 */
#include "platform/script/engine_words.h"

#include <optional>

#include "platform/script/scenario_runner.h"
#include "platform/script/scripted_driver.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/slider.h"

namespace sb {

namespace {

ScriptedDriver& ui(ScenarioRunner& r) {
  ScriptedDriver* d = r.host().driver();
  if (!d) throw ScenarioError("this run has no UI");
  return *d;
}

// "Type.Operation" split in two.
std::pair<std::string, std::string> typeAndMember(const std::string& s) {
  // Splits at the first dot, so "A.b.c" gives "A" and "b.c"; a dot at either end is refused
  // because one half would be empty.
  const auto dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size())
    throw ScenarioError("expected Type.Operation, got \"" + s + "\"");
  return {s.substr(0, dot), s.substr(dot + 1)};
}

std::optional<std::string> argOf(const ScenarioArgs& a, size_t index) {
  if (a.size() <= index) return std::nullopt;
  return a.at(index).text;
}

// The button a player would tap for Type.Operation (with that argument); checks it is pressable.
Button& tappable(ScenarioRunner& r, const std::string& what,
                 const std::optional<std::string>& arg) {
  auto [type, op] = typeAndMember(what);
  if (!r.world().registry().find(type))
    throw ScenarioError("unknown component type \"" + type + "\"");
  Button* b = ui(r).findButton(type, op, arg);
  const std::string name = what + (arg ? " " + *arg : "");
  if (!b) throw ScenarioError("no visible, enabled button calls " + name);
  // findButton hands back a covered button when no match is pressable, so the test is repeated
  // here to name that case.
  if (!ui(r).isPressable(*b)) throw ScenarioError("the button that calls " + name + " is covered");
  return *b;
}

// Leaves the covered check to hold, so release can still find a button that something has covered
// since it was pressed.
HoldButton& holdable(ScenarioRunner& r, const std::string& what) {
  auto [type, op] = typeAndMember(what);
  HoldButton* b = ui(r).findHoldButton(type, op);
  if (!b) throw ScenarioError("no visible, enabled hold button calls " + what);
  return *b;
}

void deliver(ScenarioRunner& r) {
  ui(r).deliverNow();
}

}  // namespace

void addEngineWords(ScenarioRunner& runner) {
  // The lambdas outlive this call inside the runner itself, so the runner must stay at this
  // address while they can run.
  ScenarioRunner* r = &runner;
  runner.addCommand("press", [r](const ScenarioArgs& a) {
    // No size that reaches expectCount here equals 1, so the call throws with the usage text.
    if (a.size() < 1 || a.size() > 2) a.expectCount(1, "press Type.Operation [ARG]");
    Button& b = tappable(*r, a.word(0), argOf(a, 1));
    ui(*r).tapElement(b);
    deliver(*r);
  });
  runner.addCommand("hold", [r](const ScenarioArgs& a) {
    a.expectCount(1, "hold Type.Operation");
    HoldButton& b = holdable(*r, a.word(0));
    if (!ui(*r).isPressable(b))
      throw ScenarioError("the hold button that calls " + a.word(0) + " is covered");
    // isPressable has already found the button in the layout, so false here means that it has a
    // hold in progress.
    if (!ui(*r).holdElement(b)) throw ScenarioError(a.word(0) + " is held already");
    deliver(*r);
  });
  runner.addCommand("release", [r](const ScenarioArgs& a) {
    a.expectCount(1, "release Type.Operation");
    HoldButton& b = holdable(*r, a.word(0));
    if (!ui(*r).releaseElement(b)) throw ScenarioError(a.word(0) + " is not held");
    deliver(*r);
  });
  runner.addCommand("slide", [r](const ScenarioArgs& a) {
    a.expectCount(2, "slide Type.field VALUE");
    auto [type, field] = typeAndMember(a.word(0));
    Slider* s = ui(*r).findSlider(type, field);
    if (!s) throw ScenarioError(a.word(0) + " holds no slider");
    if (!ui(*r).isPressable(*s)) throw ScenarioError("the slider in " + a.word(0) + " is covered");
    ui(*r).dragSlider(*s, a.floatNumber(1));
    deliver(*r);
  });
  runner.addCommand("key", [r](const ScenarioArgs& a) {
    a.expectCount(1, "key NAME");
    r->world().input().push(KeyEvent{a.word(0), true});
    r->world().input().push(KeyEvent{a.word(0), false});
    deliver(*r);
  });
  runner.addCondition("pressable", [r](const ScenarioArgs& a) {
    if (a.size() < 2 || a.size() > 3) a.expectCount(2, "pressable Type.Operation [ARG] true|false");
    // The wanted value is last, with the optional argument before it: "pressable Shop.Buy 3 true"
    // has size 3, wants a.boolean(2) and searches with "3".
    const bool want = a.boolean(a.size() - 1);
    auto [type, op] = typeAndMember(a.word(0));
    std::optional<std::string> arg;
    if (a.size() == 3) arg = a.at(1).text;
    bool now = false;
    // No matching button reads as false, not as an error, so a script can expect a hidden button
    // to be unpressable.
    if (Button* b = ui(*r).findButton(type, op, arg)) now = ui(*r).isPressable(*b);
    if (!now && !arg)
      if (HoldButton* h = ui(*r).findHoldButton(type, op)) now = ui(*r).isPressable(*h);
    return ScenarioRunner::Eval{now == want, now ? "true" : "false"};
  });
  runner.addCondition("playing", [r](const ScenarioArgs& a) {
    a.expectCount(2, "playing Type.field true|false");
    Value v = r->field(a.word(0));
    auto* ref = std::get_if<Ref<Component>>(&v);
    auto* source = ref ? dynamic_cast<AudioSource*>(ref->get()) : nullptr;
    if (!source) throw ScenarioError(a.word(0) + " holds no audio source");
    const bool now = source->isPlaying();
    return ScenarioRunner::Eval{now == a.boolean(1), now ? "true" : "false"};
  });
}

}  // namespace sb
