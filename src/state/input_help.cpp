/*
 * start() records the y position and height that the scene gave, then each update() derives three
 * flags from the inputs used, switches the help objects and calls place() when the layout differs
 * from the last one applied. place() works from the recorded values, so repeated shifts do not add
 * up.
 */
#include "state/input_help.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"

namespace game {

namespace {

sb::UIRect* rectOf(const sb::Ref<sb::Object>& o) {
  return o ? o->getComponent<sb::UIRect>() : nullptr;
}

void show(const sb::Ref<sb::Object>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void InputHelp::start() {
  if (sb::UIRect* r = rectOf(keysHelp)) keysY_ = r->position.y;
  if (sb::UIRect* r = rectOf(frame)) frameH_ = r->size.y;
  placed_ = true;
  update();
}

void InputHelp::update() {
  const auto* ui = world().module<sb::UIModule>();
  const unsigned used = ui ? ui->inputsUsed() : 0;
  // Without a padHelp object a used pad is ignored, so it cannot displace the touch help.
  const bool pad = (used & sb::UIModule::kPad) != 0 && padHelp;
  const bool touch = (used & sb::UIModule::kTouch) != 0 && !pad;
  // With no input recorded, touch and pad are false and keys becomes true, so at least one flag is
  // set.
  const bool keys = (used & sb::UIModule::kKeys) != 0 || (!touch && !pad);
  show(padHelp, pad);
  show(touchHelp, touch);
  show(keysHelp, keys);
  const bool both = (touch || pad) && keys;
  // both_ and keys_ start as false and true, the scene's own layout, so keys alone move nothing.
  if (placed_ && (both != both_ || keys != keys_)) place(both, keys);
}

void InputHelp::place(bool both, bool keys) {
  both_ = both;
  keys_ = keys;
  if (sb::UIRect* r = rectOf(keysHelp)) r->position.y = keysY_ + (both ? bothShift : 0.0f);
  if (sb::UIRect* r = rectOf(frame))
    r->size.y = frameH_ + (both ? bothGrow : 0.0f) + (keys ? 0.0f : withoutKeysGrow);
}

void InputHelp::describe(sb::TypeBuilder<InputHelp>& t) {
  t.field("touchHelp", &InputHelp::touchHelp);
  t.field("keysHelp", &InputHelp::keysHelp);
  t.field("padHelp", &InputHelp::padHelp);
  t.field("frame", &InputHelp::frame);
  t.field("bothShift", &InputHelp::bothShift);
  t.field("bothGrow", &InputHelp::bothGrow);
  t.field("withoutKeysGrow", &InputHelp::withoutKeysGrow);
}

}  // namespace game
