#pragma once
// TrainSelection: the "TrainSelection" scene's carousel of four trains and its shop. Browsing
// shows a train and its price; an owned train can be driven (next), a train not yet owned can be
// bought with "TotalEarning". Next loads "CutScene" when the stored "CityLevel" is odd, else
// "GamePlay", 3 s later; back loads "Selection" 3 s later.
//
// Train index i (0 to 3) is owned when "Train<i+1>" is 1; the index shown last while owned (or
// just bought) is stored in "Train".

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

class TrainSelection : public sb::Component, public MoneyLabel {
 public:
  static constexpr const char* kTypeName = "TrainSelection";
  static void describe(sb::TypeBuilder<TrainSelection>& t);
  // The payout's new balance, shown on the money label.
  void showBalance(int32_t balance) override;

  std::vector<sb::Ref<sb::Object>> trains;  // the four train models, by train index

 private:
  int32_t trainNo = 0;  // carousel position 0..3; 0 whenever the scene loads

 public:
  std::vector<int32_t> trainsPrice;  // price per train index; entry 0 is never charged
  sb::Ref<sb::Text> totalEarning;
  sb::Ref<sb::Text> Price;  // price of the train on show, "$0" when owned
  sb::Ref<sb::Object> buyDialog;
  sb::Ref<sb::Object> insufficientCashDialog;
  sb::Ref<sb::Object> nextButton;  // shown only while an owned train is on show
  sb::Ref<sb::Object> buyButton;   // shown only while a train not owned is on show
  sb::Ref<sb::Object> loading;
  sb::Ref<sb::Object> allTrains;  // root of the carousel; hidden under dialogs and when leaving
  sb::Ref<sb::Object> settingsPanel;
  sb::Ref<sb::AudioSource> buttonSound;

  // The carousel position (for tests and the autopilot).
  int32_t carouselPosition() const { return trainNo; }

  void start() override;
  // Writes the money label again when the language changes.
  void update() override;

  // Previous / next train, wrapping around; no click.
  void LeftBtn();
  void RightBtn();
  void InActiveAll();
  // Shows train `trainNo` and writes its price.
  void setWeaponActive();
  // Next or buy for the train on show; an owned one becomes the chosen "Train".
  void CheckWeaponUnlock();
  void BuyBtn();
  void BuyYesBtn();
  void BuyNoBtn();
  // Buys the train on show when the balance allows, else opens the not-enough-money dialog.
  void SetWeapon();
  void OkBtn();
  void NextBtn();
  void BackBtn();
  void SettingsButton();
  void WatchAdsButton();
  // Waits 3 s, then loads "CutScene" for an odd "CityLevel", else "GamePlay".
  void loadNextLevel();
  // Waits 3 s, then loads "Selection".
  void Back();

 private:
  void showBrowsed();
  // The price of train `index`, or -1 (logged) when `trainsPrice` is too short.
  int32_t priceOf(int32_t index);
  uint32_t language_ = 0;  // the language generation the labels are written in
};

}  // namespace game
