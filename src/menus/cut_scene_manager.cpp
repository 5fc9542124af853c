/*
 * Plays the intro as a chain in which each step switches objects and then schedules its successor
 * by name with invoke. The names passed to invoke are the ones describe registers, so a renamed
 * step has to change in both places. Delays count from the step before, so changing one shifts
 * everything after it. The skip button is scheduled beside the chain.
 */
#include "menus/cut_scene_manager.h"

#include <string>

#include "ads/ad_requests.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "state/audio_settings.h"
#include "state/stored_keys.h"

namespace game {

void CutSceneManager::start() {
  sb::Store& store = world().store();
  applyAudioSetting(store, stored::kSound, hornSound.get());
  ads::hideBanner();
  invoke("SecondSceneOn", 5.0f);
  // The flag becomes 1 in GoNext, so a first viewing offers no skip button and later ones do.
  if (store.getInt(stored::kSkip) == 1) invoke("SkipButtonOn", 2.0f);
}

void CutSceneManager::SecondSceneOn() {
  const int32_t train = world().store().getInt(stored::kTrain);
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. With three models, train 3 fails the size test: a line is logged and the shot goes on
  // without a train.
  if (train >= 0 && static_cast<size_t>(train) < trains.size())
    setActive(trains[size_t(train)], true);
  else
    world().log().write("CutSceneManager: no train model for train " + std::to_string(train));
  setActive(firseScene, false);
  setActive(secondScene, true);
  click(hornSound);
  invoke("FadeInOn", 4.0f);
}

void CutSceneManager::FadeInOn() {
  setActive(fadeIn, true);
  invoke("InteriorSceneOn", 7.0f);
}

void CutSceneManager::InteriorSceneOn() {
  // Switched off here so that FadeInAgain finds it inactive and can bring it on a second time.
  setActive(fadeIn, false);
  setActive(fadeOut, true);
  setActive(secondScene, false);
  setActive(interiorScene, true);
  invoke("FadeInAgain", 2.0f);
}

void CutSceneManager::FadeInAgain() {
  setActive(fadeIn, true);
  invoke("GoNext", 7.0f);
}

void CutSceneManager::GoNext() {
  setActive(loading, true);
  ads::showBanner();
  // Both the natural end and the skip button pass here, so either way the next viewing offers the
  // button.
  world().store().setInt(stored::kSkip, 1);
  invoke("Next", 3.0f);
}

void CutSceneManager::Next() {
  world().loadScene("GamePlay");
}

void CutSceneManager::SkipButtonOn() {
  setActive(skipButton, true);
}

void CutSceneManager::describe(sb::TypeBuilder<CutSceneManager>& t) {
  t.field("firseScene", &CutSceneManager::firseScene);
  t.field("secondScene", &CutSceneManager::secondScene);
  t.field("interiorScene", &CutSceneManager::interiorScene);
  t.field("trains", &CutSceneManager::trains);
  t.field("fadeIn", &CutSceneManager::fadeIn);
  t.field("fadeOut", &CutSceneManager::fadeOut);
  t.field("loading", &CutSceneManager::loading);
  t.field("hornSound", &CutSceneManager::hornSound);
  t.field("skipButton", &CutSceneManager::skipButton);
  t.op("SecondSceneOn", &CutSceneManager::SecondSceneOn);
  t.op("FadeInOn", &CutSceneManager::FadeInOn);
  t.op("InteriorSceneOn", &CutSceneManager::InteriorSceneOn);
  t.op("FadeInAgain", &CutSceneManager::FadeInAgain);
  t.op("GoNext", &CutSceneManager::GoNext);
  t.op("Next", &CutSceneManager::Next);
  t.op("SkipButtonOn", &CutSceneManager::SkipButtonOn);
}

}  // namespace game
