#pragma once
// CityLevelSelection: the city mode's grid of ten levels, a panel of the "Selection" scene. Opens
// the unlocked levels, stores the one picked in "CityLevel" and loads "TrainSelection" 3 s later.
// Unlike the forest grid it applies the audio switches, shows money, clicks, and offers settings
// and a rewarded video.

#include <cstdint>
#include <vector>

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

class CityLevelSelection : public sb::Component, public MoneyLabel {
 public:
  static constexpr const char* kTypeName = "CityLevelSelection";
  static void describe(sb::TypeBuilder<CityLevelSelection>& t);
  // The payout's new balance, shown on the money label.
  void showBalance(int32_t balance) override;

  sb::Ref<sb::Object> modeSelectionPanel;
  sb::Ref<sb::Object> loading;  // inactive as built
  // The ten level objects, level 1 first; each with a disabled Button and its lock as child 0.
  std::vector<sb::Ref<sb::Object>> levels;
  sb::Ref<sb::Text> totalEarning;  // money label; the ad manager rewrites it after a payout
  sb::Ref<sb::Object> settingsPanel;
  sb::Ref<sb::AudioSource> buttonSound;

  // Runs the first time the grid panel is active in the loaded scene.
  void start() override;
  // Writes the money label again when the language changes.
  void update() override;

  // Opens the first min("UnlockedCityLevel", 10) levels.
  void setLevels();
  // Level button k (1 to 10): stores it, overlay, banner, "TrainSelection" 3 s later.
  void LoadLevel(int32_t levelNumber);
  // Waits 3 s, then loads "TrainSelection".
  void Next();
  void BackButton();
  void SettingsButton();
  void WatchAdsButton();

 private:
  uint32_t language_ = 0;  // the language generation the labels are written in
};

}  // namespace game
