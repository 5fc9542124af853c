/*
 * Sets up the main menu from the store, then answers its buttons by opening panels, asking for
 * ads, opening links or leaving for the selection scene. The money label is written at start, on a
 * language change and through showBalance(), each time with moneyText(), so its wording stays the
 * same on all three paths. Leaving and hiding the banner are timed and run after the call that
 * started them has returned.
 */
#include "menus/main_menu.h"

#include "ads/ad_requests.h"
#include "menus/menu_helpers.h"
#include "platform/app/app_requests.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

void MainMenu::start() {
  // The result is ignored on purpose: the call only records the current generation, so that the
  // first update() does not rewrite a label that start() is about to write.
  languageChanged(world(), language_);
  sb::Store& store = world().store();
  applyAudioSetting(store, stored::kSound, buttonSound.get());
  applyAudioSetting(store, stored::kMusic, bgSound.get());
  // A city flag left at 1 would make ModeSelection::start() open the city grid at once, skipping
  // the choice of mode.
  store.setInt(stored::kCityMode, 0);
  setText(totalEarning, moneyText(world(), store.getInt(stored::kTotalEarning)));
  // The delayed call finds its target by name, so it relies on the op registered under the same
  // constant in describe().
  invoke(Op::kHideBanner, 2.0f);
}

void MainMenu::PlayButton() {
  click(buttonSound);
  setActive(loading, true);
  ads::showBanner();
  Play();
}

// Returns at once; the scene loads when the 3 s routine ends, and until then the overlay set by
// PlayButton() covers the wait. Called directly, it brings neither click, overlay nor banner.
void MainMenu::Play() {
  startRoutine(3.0f, [this] { world().loadScene(scene::kNames[scene::kSelection]); });
}

void MainMenu::PrivacyPolicyButton() {
  openLink(privacyPolicyUrl);
}
void MainMenu::MoreGamesButton() {
  openLink(moreGamesUrl);
}
void MainMenu::RateUsButton() {
  openLink(rateUsUrl);
}

void MainMenu::WatchAdsButton() {
  click(buttonSound);
  ads::showRewardedVideo();
}

void MainMenu::SettingsButton() {
  click(buttonSound);
  setActive(settingsPanel, true);
}

void MainMenu::ExitButton() {
  click(buttonSound);
  setActive(exitPanel, true);
}

void MainMenu::HideBanner() {
  ads::hideBanner();
}

void MainMenu::openLink(const std::string& url) {
  click(buttonSound);
  // Refuses (and logs) anything but http and https.
  if (auto* app = world().module<sb::AppRequests>()) app->openUrl(url);
}

void MainMenu::update() {
  // The balance is read from the store again, so the rewritten label also picks up money added
  // since the last write.
  if (languageChanged(world(), language_))
    showBalance(world().store().getInt(stored::kTotalEarning));
}

void MainMenu::showBalance(int32_t balance) {
  setText(totalEarning, moneyText(world(), balance));
}

void MainMenu::describe(sb::TypeBuilder<MainMenu>& t) {
  t.field("loading", &MainMenu::loading);
  t.field("settingsPanel", &MainMenu::settingsPanel);
  t.field("exitPanel", &MainMenu::exitPanel);
  t.field("totalEarning", &MainMenu::totalEarning);
  t.field("buttonSound", &MainMenu::buttonSound);
  t.field("bgSound", &MainMenu::bgSound);
  t.field("rateUsUrl", &MainMenu::rateUsUrl);
  t.field("moreGamesUrl", &MainMenu::moreGamesUrl);
  t.field("privacyPolicyUrl", &MainMenu::privacyPolicyUrl);
  t.op("PlayButton", &MainMenu::PlayButton);
  t.op("Play", &MainMenu::Play);
  t.op("PrivacyPolicyButton", &MainMenu::PrivacyPolicyButton);
  t.op("MoreGamesButton", &MainMenu::MoreGamesButton);
  t.op("RateUsButton", &MainMenu::RateUsButton);
  t.op("WatchAdsButton", &MainMenu::WatchAdsButton);
  t.op("SettingsButton", &MainMenu::SettingsButton);
  t.op("ExitButton", &MainMenu::ExitButton);
  t.op(Op::kHideBanner, &MainMenu::HideBanner);
}

}  // namespace game
