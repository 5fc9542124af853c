/*
 * Shows how a run ended and takes the player onward. awake() sets the audio sources, then start()
 * settles the stored outcome for the mode whose flag is 1. Each of the three buttons goes through
 * leaveWith(), which shows the loading overlay and calls a second method by name after the delay;
 * that method loads the next scene. Outcome, mode and level all come from the store.
 */
#include "menus/game_over.h"

#include <string>

#include "ads/ad_requests.h"
#include "menus/level_report.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/level_reward.h"
#include "state/stored_keys.h"

namespace game {

namespace {
constexpr int32_t kLastLevel = 10;  // of each mode
constexpr float kButtonDelay = 3.0f;
}  // namespace

void GameOver::awake() {
  sb::Store& store = world().store();
  sb::AudioSource* music = musicSource();
  // Off and on are tested separately, so a stored value that is neither leaves both sources as
  // they are.
  if (store.getInt(stored::kSound) == kAudioOff) {
    if (music) music->setEnabled(false);
    if (buttonSound) buttonSound->setEnabled(false);
  }
  if (store.getInt(stored::kSound) == kAudioOn) {
    if (music) music->setEnabled(true);
    if (buttonSound) buttonSound->setEnabled(true);
  }
  // Runs after the sound switch, which also sets the music source, so the music setting can
  // override it.
  applyAudioSetting(store, stored::kMusic, music);
}

void GameOver::start() {
  ads::hideBanner();
  ads::showInterstitial();
  sb::Store& store = world().store();
  // The two flags are tested independently; each picks the pair of keys that settle() works on.
  if (store.getInt(stored::kCityMode) == 1) settle(stored::kUnlockedCityLevel, stored::kCityLevel);
  if (store.getInt(stored::kForestMode) == 1)
    settle(stored::kUnlockedForestLevel, stored::kForestLevel);
  store.setInt(stored::kRewardDue, 0);  // settled here, in this frame's commit
}

// One routine serves both modes through the keys passed in. The outcome is compared with two
// stored words, and if it matches neither, no dialog opens and nothing is paid.
void GameOver::settle(const char* unlockKey, const char* levelKey) {
  sb::Store& store = world().store();
  if (store.getString(stored::kGameOver) == stored::kLevelFailed) {
    setActive(nextBtn, false);
    setActive(LevelFailed, true);
    setText(earningText, sb::texts(world()).format("money_earned", {{"amount", "0"}}));
  }
  if (store.getString(stored::kGameOver) == stored::kLevelComplete) {
    setActive(LevelCompleteDialog, true);
    setText(earningText,
            sb::texts(world()).format("money_earned", {{"amount", std::to_string(kLevelReward)}}));
    payLevelReward(store, unlockKey, store.getInt(levelKey));
    // Level 10 has no successor, so its win hides the next button; after level 9 the button is
    // left as it is.
    if (store.getInt(levelKey) == kLastLevel) setActive(nextBtn, false);
  }
}

// The name must be one registered in describe(), because it is looked up at run time and the
// compiler cannot check it.
void GameOver::leaveWith(const char* op) {
  click(buttonSound);
  setActive(Loading, true);
  ads::showBanner();
  invoke(op, kButtonDelay);
}

void GameOver::NextLevelbtn() {
  leaveWith("NextLevel");
}
void GameOver::RestartLevelbtn() {
  leaveWith("RestartLevel");
}
void GameOver::GotoMainMenubtn() {
  leaveWith("MainMenu");
}

void GameOver::NextLevel() {
  // The level of the mode just played: a forest result reports "ForestLevel", not the last city
  // level, which would name a level the player did not play.
  sb::Store& store = world().store();
  level = store.getInt(stored::kForestMode) == 1 ? store.getInt(stored::kForestLevel)
                                                 : store.getInt(stored::kCityLevel);
  reportLevelComplete(world(), level);
  // The stored level is not raised here: the selection scene opens, and its grid stores the
  // player's next pick.
  world().loadScene(scene::kNames[scene::kSelection]);
}

// The mode and level keys are left untouched, so the game scene loads with the same choice still
// stored.
void GameOver::RestartLevel() {
  world().loadScene(scene::kNames[scene::kGamePlay]);
}

void GameOver::MainMenu() {
  world().loadScene(scene::kNames[scene::kMainMenu]);
}

void GameOver::describe(sb::TypeBuilder<GameOver>& t) {
  t.field("Loading", &GameOver::Loading);
  t.field("LevelCompleteDialog", &GameOver::LevelCompleteDialog);
  t.field("nextBtn", &GameOver::nextBtn);
  t.field("LevelFailed", &GameOver::LevelFailed);
  t.field("earningText", &GameOver::earningText);
  t.field("buttonSound", &GameOver::buttonSound);
  t.field("level", &GameOver::level);
  t.op("NextLevelbtn", &GameOver::NextLevelbtn);
  t.op("RestartLevelbtn", &GameOver::RestartLevelbtn);
  t.op("GotoMainMenubtn", &GameOver::GotoMainMenubtn);
  t.op("NextLevel", &GameOver::NextLevel);
  t.op("RestartLevel", &GameOver::RestartLevel);
  t.op("MainMenu", &GameOver::MainMenu);
}

}  // namespace game
