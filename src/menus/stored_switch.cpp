#include "menus/stored_switch.h"

#include "menus/menu_helpers.h"
#include "platform/core/world.h"

namespace game {

bool StoredSwitch::isOn(const sb::Store& store, const char* key, bool onByDefault) {
  const int32_t v = store.getInt(key);
  return v == 0 ? onByDefault : v == 2;
}

void StoredSwitch::start() {
  if (key.empty()) {
    world().log().write("StoredSwitch: no stored key named");
    return;
  }
  show(isOn(world().store(), key.c_str(), onByDefault));
}

void StoredSwitch::show(bool on) {
  setActive(onButton, on);
  setActive(offButton, !on);
}

void StoredSwitch::SwitchOff() {
  if (key.empty()) return;
  show(false);
  world().store().setInt(key, 1);
}

void StoredSwitch::SwitchOn() {
  if (key.empty()) return;
  show(true);
  world().store().setInt(key, 2);
}

void StoredSwitch::describe(sb::TypeBuilder<StoredSwitch>& t) {
  t.field("key", &StoredSwitch::key);
  t.field("onByDefault", &StoredSwitch::onByDefault);
  t.field("onButton", &StoredSwitch::onButton);
  t.field("offButton", &StoredSwitch::offButton);
  t.op("SwitchOff", &StoredSwitch::SwitchOff);
  t.op("SwitchOn", &StoredSwitch::SwitchOn);
}

}  // namespace game
