/*
 * Builds a UI world in code and connects its controls to one recording component. The constructor
 * registers the component types, then adds the UI module, the driver that works it and the
 * recorder. Controls start from element(), which places a rect under a parent, and buttons get
 * their operations from bind(), which looks them up by name on the recorder. A control that fires
 * therefore leaves its trace in the recorder's calls.
 */
#include "ui_fixture.h"
#include "platform/ui/register_types.h"

namespace uitest {

void Recorder::describe(sb::TypeBuilder<Recorder>& t) {
  t.field("speedSlider", &Recorder::speedSlider);
  t.op("Click", &Recorder::Click);
  t.op("Pick", &Recorder::Pick);
  t.op("Down", &Recorder::Down);
  t.op("Up", &Recorder::Up);
  t.op("LeftDown", &Recorder::LeftDown);
  t.op("LeftUp", &Recorder::LeftUp);
  t.op("Open", &Recorder::Open);
}

UiWorld::UiWorld() {
  world.log().setEcho(false);
  sb::registerUiTypes(world.registry());
  world.registry().add<Recorder>();
  ui = &world.addModule(std::make_unique<sb::UIModule>(world));
  // The driver takes the module by reference, so the module has to be added first.
  driver = std::make_unique<sb::ScriptedDriver>(world, *ui);
  recorder = world.createObject("Controller").addComponent<Recorder>();
}

sb::Object& UiWorld::canvas(const std::string& name, int sortOrder) {
  sb::Object& o = world.createObject(name);
  o.addComponent<sb::Canvas>()->sortOrder = sortOrder;
  return o;
}

sb::Object& UiWorld::element(sb::Object& parent, const std::string& name, Rect r) {
  sb::Object& o = world.createObject(name, &parent);
  auto* rect = o.addComponent<sb::UIRect>();
  rect->anchor = {r.ax, r.ay, 0};
  rect->pivot = {r.px, r.py, 0};
  rect->position = {r.x, r.y, 0};
  rect->size = {r.w, r.h, 0};
  return o;
}

sb::Image& UiWorld::panel(sb::Object& parent, const std::string& name) {
  sb::Object& o = element(parent, name, {});
  o.getComponent<sb::UIRect>()->stretch = true;
  // The default Rect gave the element a size of 100 by 100, which is cleared here.
  o.getComponent<sb::UIRect>()->size = {0, 0, 0};
  return *o.addComponent<sb::Image>();
}

sb::Binding UiWorld::bind(const std::string& op, int arg) {
  sb::Binding b;
  b.target = sb::Ref<sb::Component>(recorder);
  b.op = recorder->type().op(op);
  // A negative arg means no argument: 0 is passed on as 0, while -1 leaves the binding's argument
  // untouched.
  if (arg >= 0) b.arg = static_cast<int32_t>(arg);
  return b;
}

sb::Button& UiWorld::button(sb::Object& parent, const std::string& name, Rect r,
                            const std::string& op, int arg) {
  sb::Object& o = element(parent, name, r);
  o.addComponent<sb::Image>();
  auto* b = o.addComponent<sb::Button>();
  b->onClick.add(bind(op, arg));
  return *b;
}

sb::HoldButton& UiWorld::holdButton(sb::Object& parent, const std::string& name, Rect r,
                                    const std::string& pressOp, const std::string& releaseOp) {
  sb::Object& o = element(parent, name, r);
  o.addComponent<sb::Image>();
  auto* b = o.addComponent<sb::HoldButton>();
  b->onPress.add(bind(pressOp));
  b->onRelease.add(bind(releaseOp));
  return *b;
}

sb::Slider& UiWorld::slider(sb::Object& parent, const std::string& name, Rect r, float min,
                            float max) {
  sb::Object& o = element(parent, name, r);
  auto* s = o.addComponent<sb::Slider>();
  // A bound that crosses the other takes it along, so with min no greater than max both end as
  // given: for -10 and -2, the maximum becomes -2, pulling down a higher minimum, and then the
  // minimum becomes -10.
  s->setMaxValue(max);
  s->setMinValue(min);
  return *s;
}

}  // namespace uitest
