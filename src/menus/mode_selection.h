#pragma once
// ModeSelection: the first panel of the "Selection" scene. City or forest stores the mode flags
// and opens that mode's level grid (a panel of the same scene); back returns to "MainMenu" after
// 3 s. A mode flag already set when the scene starts opens its grid at once.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "state/money_label.h"

namespace sb {
class AudioSource;
class Object;
class Text;
}  // namespace sb

namespace game {

class ModeSelection : public sb::Component, public MoneyLabel {
 public:
  static constexpr const char* kTypeName = "ModeSelection";
  static void describe(sb::TypeBuilder<ModeSelection>& t);
  // The payout's new balance, shown on the money label.
  void showBalance(int32_t balance) override;

  sb::Ref<sb::Object> cityModePanel;    // the city grid, inactive as built
  sb::Ref<sb::Object> forestModePanel;  // the forest grid, inactive as built
  sb::Ref<sb::Object> loading;          // loading overlay, inactive as built
  sb::Ref<sb::Text> totalEarning;       // money label; the ad manager rewrites it after a payout
  sb::Ref<sb::Object> settingsPanel;    // inactive as built
  sb::Ref<sb::AudioSource> buttonSound;

  void start() override;
  // Writes the money label again when the language changes.
  void update() override;

  void CityModeButton();
  // No click and no ad request, unlike the city button.
  void ForestModeButton();
  void BackButton();
  // Waits 3 s, then loads "MainMenu".
  void Back();
  void SettingsButton();
  void WatchAdsButton();

 private:
  uint32_t language_ = 0;  // the language generation the labels are written in
};

}  // namespace game
