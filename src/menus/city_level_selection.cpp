/*
 * Runs the city level grid as a set of button operations around the store. start() makes sure a
 * level is unlocked, writes the money label and opens the grid; a pick is stored and then read by
 * later scenes, since loadScene() is given only a scene name. update() rewrites the label after a
 * language change.
 */
#include "menus/city_level_selection.h"

#include "ads/ad_requests.h"
#include "menus/level_grid.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {
// The forest grid has its lock at child 1, so each grid passes its own index to the shared
// openLevels().
constexpr size_t kLockChild = 0;  // the lock marker of a city level object
}  // namespace

void CityLevelSelection::start() {
  // Called for its effect on language_: the label is written below in the current language, so the
  // first update() need not write it again.
  languageChanged(world(), language_);
  sb::Store& store = world().store();
  applyAudioSetting(store, stored::kSound, buttonSound.get());
  applyAudioSetting(store, stored::kMusic, musicSource());
  // Must come before setLevels(), which opens levels by this same count: a stored 0 would open
  // none, 1 opens level 1.
  if (store.getInt(stored::kUnlockedCityLevel) == 0) store.setInt(stored::kUnlockedCityLevel, 1);
  setText(totalEarning, moneyText(world(), store.getInt(stored::kTotalEarning)));
  setLevels();
}

void CityLevelSelection::setLevels() {
  openLevels(world().store(), stored::kUnlockedCityLevel, levels, kLockChild);
}

void CityLevelSelection::LoadLevel(int32_t levelNumber) {
  click(buttonSound);
  world().store().setInt(stored::kCityLevel, levelNumber);
  setActive(loading, true);
  ads::showBanner();
  Next();
}

void CityLevelSelection::Next() {
  // Returns at once; the overlay and banner from LoadLevel() stay up while the wait runs.
  startRoutine(3.0f, [this] { world().loadScene(scene::kNames[scene::kTrainSelection]); });
}

void CityLevelSelection::BackButton() {
  click(buttonSound);
  // GameOver::start() settles the city level whenever this flag is 1, so a flag left set could
  // settle it after a forest run too.
  world().store().setInt(stored::kCityMode, 0);
  object().setActive(false);
  setActive(modeSelectionPanel, true);
}

void CityLevelSelection::SettingsButton() {
  click(buttonSound);
  setActive(settingsPanel, true);
}

void CityLevelSelection::WatchAdsButton() {
  click(buttonSound);
  ads::showRewardedVideo();
}

void CityLevelSelection::update() {
  if (languageChanged(world(), language_))
    showBalance(world().store().getInt(stored::kTotalEarning));
}

// Only writes the label; the balance passed in is not stored here.
void CityLevelSelection::showBalance(int32_t balance) {
  setText(totalEarning, moneyText(world(), balance));
}

void CityLevelSelection::describe(sb::TypeBuilder<CityLevelSelection>& t) {
  t.field("modeSelectionPanel", &CityLevelSelection::modeSelectionPanel);
  t.field("loading", &CityLevelSelection::loading);
  t.field("levels", &CityLevelSelection::levels);
  t.field("totalEarning", &CityLevelSelection::totalEarning);
  t.field("settingsPanel", &CityLevelSelection::settingsPanel);
  t.field("buttonSound", &CityLevelSelection::buttonSound);
  t.op("setLevels", &CityLevelSelection::setLevels);
  t.op("LoadLevel", &CityLevelSelection::LoadLevel);
  t.op("Next", &CityLevelSelection::Next);
  t.op("BackButton", &CityLevelSelection::BackButton);
  t.op("SettingsButton", &CityLevelSelection::SettingsButton);
  t.op("WatchAdsButton", &CityLevelSelection::WatchAdsButton);
}

}  // namespace game
