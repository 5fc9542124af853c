/*
 * Lets the player choose a mode, remembers it as two flags in the store and swaps this panel for
 * the matching level grid. The same flags are read back in start(), so a return to the scene can
 * go straight to a grid. The back button clears both flags before the main menu loads, and the
 * money label follows language changes through update().
 */
#include "menus/mode_selection.h"

#include "ads/ad_requests.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

void ModeSelection::start() {
  // Records the current generation so that the first update() sees no change; the label itself is
  // written further down.
  languageChanged(world(), language_);
  sb::Store& store = world().store();
  applyAudioSetting(store, stored::kSound, buttonSound.get());
  applyAudioSetting(store, stored::kMusic, musicSource());
  // The grid opens over this panel, which stays active behind it.
  if (store.getInt(stored::kCityMode) == 1) setActive(cityModePanel, true);
  if (store.getInt(stored::kForestMode) == 1) setActive(forestModePanel, true);
  setText(totalEarning, moneyText(world(), store.getInt(stored::kTotalEarning)));
  ads::hideBanner();
}

void ModeSelection::CityModeButton() {
  click(buttonSound);
  // The other mode's flag is cleared with each choice, so after a press only one flag is 1 and the
  // next start() opens a single grid.
  world().store().setInt(stored::kForestMode, 0);
  world().store().setInt(stored::kCityMode, 1);
  // Hides the object this component sits on, so the grid replaces the panel here, whereas start()
  // leaves the panel active behind the grid.
  object().setActive(false);
  setActive(cityModePanel, true);
  ads::showInterstitial();
}

void ModeSelection::ForestModeButton() {
  world().store().setInt(stored::kCityMode, 0);
  world().store().setInt(stored::kForestMode, 1);
  object().setActive(false);
  setActive(forestModePanel, true);
}

void ModeSelection::BackButton() {
  click(buttonSound);
  // With both flags at 0, the next visit to this scene begins with the choice of mode and not with
  // a grid.
  world().store().setInt(stored::kCityMode, 0);
  world().store().setInt(stored::kForestMode, 0);
  setActive(loading, true);
  ads::showBanner();
  Back();
}

// Only starts the 3 s wait and returns; BackButton() has already cleared the flags and raised the
// overlay by then, while a direct call does neither.
void ModeSelection::Back() {
  startRoutine(3.0f, [this] { world().loadScene(scene::kNames[scene::kMainMenu]); });
}

void ModeSelection::SettingsButton() {
  click(buttonSound);
  setActive(settingsPanel, true);
}

void ModeSelection::WatchAdsButton() {
  click(buttonSound);
  ads::showRewardedVideo();
}

void ModeSelection::update() {
  if (languageChanged(world(), language_))
    showBalance(world().store().getInt(stored::kTotalEarning));
}

// Takes the balance from the caller and does not read the store, so the label shows exactly the
// number passed in.
void ModeSelection::showBalance(int32_t balance) {
  setText(totalEarning, moneyText(world(), balance));
}

void ModeSelection::describe(sb::TypeBuilder<ModeSelection>& t) {
  t.field("cityModePanel", &ModeSelection::cityModePanel);
  t.field("forestModePanel", &ModeSelection::forestModePanel);
  t.field("loading", &ModeSelection::loading);
  t.field("totalEarning", &ModeSelection::totalEarning);
  t.field("settingsPanel", &ModeSelection::settingsPanel);
  t.field("buttonSound", &ModeSelection::buttonSound);
  t.op("CityModeButton", &ModeSelection::CityModeButton);
  t.op("ForestModeButton", &ModeSelection::ForestModeButton);
  t.op("BackButton", &ModeSelection::BackButton);
  t.op("Back", &ModeSelection::Back);
  t.op("SettingsButton", &ModeSelection::SettingsButton);
  t.op("WatchAdsButton", &ModeSelection::WatchAdsButton);
}

}  // namespace game
