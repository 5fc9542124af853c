/*
 * Runs the train shop: browsing moves a position through the trains, and each move redraws the
 * model, the price and the next or buy button. The store holds the balance, the ownership flags
 * and the chosen train, so those outlast the scene while the position does not. Buying goes from
 * BuyBtn through BuyYesBtn to SetWeapon, which either charges and marks the train owned or opens
 * the not-enough-money dialog. Leaving shows the loading object and asks for the banner, then
 * loads a scene after a delay.
 */
#include "menus/train_selection.h"

#include <string>

#include "ads/ad_requests.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr int32_t kTrainCount = rules::kTrainCount;

}  // namespace

// Each visit starts with train 0 owned and chosen, whatever was chosen before; the price label
// starts at zero to match.
void TrainSelection::start() {
  sb::Store& store = world().store();
  applyAudioSetting(store, stored::kSound, buttonSound.get());
  applyAudioSetting(store, stored::kMusic, musicSource());
  // The result is ignored because both labels are written just below; the call brings language_ up
  // to date so that update() does not write them again.
  languageChanged(world(), language_);
  setText(Price, priceText(world(), 0));
  setText(totalEarning, priceText(world(), store.getInt(stored::kTotalEarning)));
  store.setInt(stored::trainOwnedKey(0), 1);
  store.setInt(stored::kTrain, 0);
  ads::hideBanner();
}

void TrainSelection::LeftBtn() {
  // Browsing wraps at both ends: with four trains, left of 0 is 3 and right of 3 is 0.
  trainNo = trainNo == 0 ? kTrainCount - 1 : trainNo - 1;
  showBrowsed();
}

void TrainSelection::RightBtn() {
  trainNo = trainNo == kTrainCount - 1 ? 0 : trainNo + 1;
  showBrowsed();
}

// The order matters: all models are hidden before one is shown, and the ownership check comes last
// because it replaces the price with zero for an owned train.
void TrainSelection::showBrowsed() {
  InActiveAll();
  setWeaponActive();
  CheckWeaponUnlock();
}

void TrainSelection::InActiveAll() {
  for (const auto& train : trains) setActive(train, false);
}

void TrainSelection::setWeaponActive() {
  // A position beyond the list shows no model; a missing price (-1) leaves the old label.
  if (static_cast<size_t>(trainNo) < trains.size()) setActive(trains[size_t(trainNo)], true);
  const int32_t price = priceOf(trainNo);
  if (price >= 0) setText(Price, priceText(world(), price));
}

void TrainSelection::CheckWeaponUnlock() {
  sb::Store& store = world().store();
  const bool owned = store.getInt(stored::trainOwnedKey(trainNo)) == 1;
  // The first train is owned by every visit (start() writes it); a save that says otherwise
  // changes nothing here: the buttons stay as the last train left them and "Train" keeps the
  // last owned train shown.
  if (trainNo == 0 && !owned) return;
  if (!owned) {
    // Not owned: its price stays on show and "Train" keeps the last owned train shown.
    setActive(nextButton, false);
    setActive(buyButton, true);
    return;
  }
  setText(Price, priceText(world(), 0));
  setActive(nextButton, true);
  setActive(buyButton, false);
  store.setInt(stored::kTrain, trainNo);
}

void TrainSelection::BuyBtn() {
  click(buttonSound);
  setActive(buyDialog, true);
  setActive(allTrains, false);
}

void TrainSelection::BuyYesBtn() {
  click(buttonSound);
  setActive(buyDialog, false);
  // The carousel comes back before SetWeapon, which hides it again if the money is short; the
  // other order would leave it showing under that dialog.
  setActive(allTrains, true);
  SetWeapon();
}

void TrainSelection::BuyNoBtn() {
  click(buttonSound);
  setActive(buyDialog, false);
  setActive(allTrains, true);
}

void TrainSelection::SetWeapon() {
  sb::Store& store = world().store();
  if (trainNo == 0) {
    setActive(nextButton, true);
    setActive(buyButton, false);
    store.setInt(stored::kTrain, 0);
    return;
  }
  const int32_t price = priceOf(trainNo);
  // Without the test for a negative price, the -1 of a missing entry would pass the balance test
  // and credit 1. A balance of 500 and a price of 300 leave 200; a balance equal to the price
  // leaves 0.
  if (price >= 0 && store.getInt(stored::kTotalEarning) >= price) {
    setActive(buyButton, false);
    setActive(nextButton, true);
    store.setInt(stored::kTotalEarning, store.getInt(stored::kTotalEarning) - price);
    showBalance(store.getInt(stored::kTotalEarning));
    setText(Price, priceText(world(), 0));
    store.setInt(stored::trainOwnedKey(trainNo), 1);
    store.setInt(stored::kTrain, trainNo);
    return;
  }
  setActive(buyButton, true);
  setActive(nextButton, false);
  setActive(insufficientCashDialog, true);
  setActive(allTrains, false);
}

void TrainSelection::OkBtn() {
  click(buttonSound);
  setActive(insufficientCashDialog, false);
  setActive(allTrains, true);
}

void TrainSelection::NextBtn() {
  click(buttonSound);
  setActive(allTrains, false);
  setActive(loading, true);
  ads::showBanner();
  loadNextLevel();
}

void TrainSelection::BackBtn() {
  click(buttonSound);
  setActive(loading, true);
  ads::showBanner();
  Back();
}

void TrainSelection::SettingsButton() {
  setActive(settingsPanel, true);
}

void TrainSelection::WatchAdsButton() {
  ads::showRewardedVideo();
}

void TrainSelection::loadNextLevel() {
  // The level is read when the wait ends, not at the press: 7 loads the cut scene, 8 goes straight
  // to play.
  startRoutine(3.0f, [this] {
    // Only the lowest bit of the last city level decides, in both modes (0 is even).
    const bool odd = (world().store().getInt(stored::kCityLevel) & 1) != 0;
    world().loadScene(scene::kNames[odd ? scene::kCutScene : scene::kGamePlay]);
  });
}

void TrainSelection::Back() {
  startRoutine(3.0f, [this] { world().loadScene(scene::kNames[scene::kSelection]); });
}

int32_t TrainSelection::priceOf(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < trainsPrice.size())
    return trainsPrice[size_t(index)];
  world().log().write("TrainSelection: trainsPrice has no entry for train " +
                      std::to_string(index));
  // A missing price is -1 rather than 0, since 0 would pass as a real price and give the train
  // away.
  return -1;
}

void TrainSelection::update() {
  if (!languageChanged(world(), language_)) return;
  setText(totalEarning, priceText(world(), world().store().getInt(stored::kTotalEarning)));
  // Ownership is read again so that an owned train keeps its zero price after the rewrite.
  const bool owned = world().store().getInt(stored::trainOwnedKey(trainNo)) == 1;
  const int32_t price = owned ? 0 : priceOf(trainNo);
  if (price >= 0) setText(Price, priceText(world(), price));
}

void TrainSelection::showBalance(int32_t balance) {
  setText(totalEarning, moneyText(world(), balance));
}

// Being a member, this can register the private trainNo. The quoted names are what the registry is
// given, so renaming a C++ member does not change them.
void TrainSelection::describe(sb::TypeBuilder<TrainSelection>& t) {
  t.field("trains", &TrainSelection::trains);
  t.field("trainNo", &TrainSelection::trainNo);
  t.field("trainsPrice", &TrainSelection::trainsPrice);
  t.field("totalEarning", &TrainSelection::totalEarning);
  t.field("Price", &TrainSelection::Price);
  t.field("buyDialog", &TrainSelection::buyDialog);
  t.field("insufficientCashDialog", &TrainSelection::insufficientCashDialog);
  t.field("nextButton", &TrainSelection::nextButton);
  t.field("buyButton", &TrainSelection::buyButton);
  t.field("loading", &TrainSelection::loading);
  t.field("allTrains", &TrainSelection::allTrains);
  t.field("settingsPanel", &TrainSelection::settingsPanel);
  t.field("buttonSound", &TrainSelection::buttonSound);
  t.op("LeftBtn", &TrainSelection::LeftBtn);
  t.op("RightBtn", &TrainSelection::RightBtn);
  t.op("InActiveAll", &TrainSelection::InActiveAll);
  t.op("setWeaponActive", &TrainSelection::setWeaponActive);
  t.op("CheckWeaponUnlock", &TrainSelection::CheckWeaponUnlock);
  t.op("BuyBtn", &TrainSelection::BuyBtn);
  t.op("BuyYesBtn", &TrainSelection::BuyYesBtn);
  t.op("BuyNoBtn", &TrainSelection::BuyNoBtn);
  t.op("SetWeapon", &TrainSelection::SetWeapon);
  t.op("OkBtn", &TrainSelection::OkBtn);
  t.op("NextBtn", &TrainSelection::NextBtn);
  t.op("BackBtn", &TrainSelection::BackBtn);
  t.op("SettingsButton", &TrainSelection::SettingsButton);
  t.op("WatchAdsButton", &TrainSelection::WatchAdsButton);
  t.op("loadNextLevel", &TrainSelection::loadNextLevel);
  t.op("Back", &TrainSelection::Back);
}

}  // namespace game
