#pragma once
// StoredSwitch: a settings row for a stored on/off choice (LEFT-HANDED, VIBRATION). The key holds
// 1 for off and 2 for on; never switched (0) counts as `onByDefault`. Its buttons show the choice
// as the sound and music rows do: the "on" button while it is on (pressing it switches off), the
// "off" one while it is off. A choice that needs a phone's vibration (`needsVibration`) reads OFF
// and does not switch where the device has none.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Store;
}  // namespace sb

namespace game {

class StoredSwitch : public sb::Component {
 public:
  static constexpr const char* kTypeName = "StoredSwitch";
  static void describe(sb::TypeBuilder<StoredSwitch>& t);

  std::string key;  // the stored key (state/stored_keys.h)
  bool onByDefault = false;
  bool needsVibration = false;
  sb::Ref<sb::Object> onButton;
  sb::Ref<sb::Object> offButton;

  void start() override;
  // Switches off (the "on" button) or on (the "off" button).
  void SwitchOff();
  void SwitchOn();

  // Whether the choice stored under `key` is on.
  static bool isOn(const sb::Store& store, const char* key, bool onByDefault);

 private:
  void show(bool on);
};

}  // namespace game
