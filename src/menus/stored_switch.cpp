/*
 * Mirrors a stored on/off choice in a pair of buttons and writes the choice back when one is
 * pressed. At the start it picks the button to show; each switch then swaps the buttons and stores
 * the new value.
 */
#include "menus/stored_switch.h"

#include "menus/menu_helpers.h"
#include "platform/app/app_requests.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"

namespace game {

// Only 0 falls back to the default; 1 and unknown values read as off.
bool StoredSwitch::isOn(const sb::Store& store, const char* key, bool onByDefault) {
  const int32_t v = store.getInt(key);
  return v == 0 ? onByDefault : v == 2;
}

void StoredSwitch::start() {
  if (key.empty()) {
    world().log().write("StoredSwitch: no stored key named");
    return;
  }
  const auto* requests = world().module<sb::AppRequests>();
  // Without vibration the row shows off and its buttons stop responding, but the stored choice is
  // left as it is.
  if (needsVibration && !(requests && requests->canVibrate())) {
    show(false);
    for (const sb::Ref<sb::Object>* b : {&onButton, &offButton})
      if (auto* button = *b ? (*b)->getComponent<sb::Button>() : nullptr)
        button->interactable = false;
    return;
  }
  show(isOn(world().store(), key.c_str(), onByDefault));
}

void StoredSwitch::show(bool on) {
  setActive(onButton, on);
  setActive(offButton, !on);
}

void StoredSwitch::SwitchOff() {
  // A row without a key stays as built: a press changes neither the buttons nor the store.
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
  t.field("needsVibration", &StoredSwitch::needsVibration);
  t.field("onButton", &StoredSwitch::onButton);
  t.field("offButton", &StoredSwitch::offButton);
  t.op("SwitchOff", &StoredSwitch::SwitchOff);
  t.op("SwitchOn", &StoredSwitch::SwitchOn);
}

}  // namespace game
