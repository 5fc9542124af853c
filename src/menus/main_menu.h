#pragma once
// MainMenu: the controller of the "MainMenu" scene. Shows the money, applies the audio switches
// to its own sources, and offers play (to "Selection" after 3 s), settings, exit, a rewarded video
// and three links (rate us, more games, privacy policy).

#include <cstdint>
#include <string>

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

class MainMenu : public sb::Component, public MoneyLabel {
 public:
  static constexpr const char* kTypeName = "MainMenu";
  static void describe(sb::TypeBuilder<MainMenu>& t);
  // The payout's new balance, shown on the money label.
  void showBalance(int32_t balance) override;
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kHideBanner = "HideBanner";
  };

  sb::Ref<sb::Object> loading;        // loading overlay, inactive as built
  sb::Ref<sb::Object> settingsPanel;  // inactive as built
  sb::Ref<sb::Object> exitPanel;      // inactive as built
  sb::Ref<sb::Text> totalEarning;     // money label; the ad manager rewrites it after a payout
  sb::Ref<sb::AudioSource> buttonSound;
  sb::Ref<sb::AudioSource> bgSound;  // the music player's source as placed in this scene
  // The links, authored in the scene (http or https; anything else is refused when opened).
  std::string rateUsUrl;         // the game's own store page
  std::string moreGamesUrl;      // the maker's developer page in the store
  std::string privacyPolicyUrl;  // the privacy-policy document

  void start() override;
  // Writes the money label again when the language changes.
  void update() override;

  // Click, overlay, banner, then "Selection" 3 s later.
  void PlayButton();
  // Waits 3 s, then loads "Selection".
  void Play();
  void PrivacyPolicyButton();
  void MoreGamesButton();
  void RateUsButton();
  void WatchAdsButton();
  void SettingsButton();
  void ExitButton();
  // The arrival request, 2 s after start-up.
  void HideBanner();

 private:
  void openLink(const std::string& url);
  uint32_t language_ = 0;  // the language generation the labels are written in
};

}  // namespace game
