/*
 * Plays the intro as a chain of timed calls: each step switches objects on or off and arms the
 * next step by its registered name, until Next() loads the game scene. The store supplies the
 * chosen train and remembers that the intro has been seen. The skip button enters the chain at
 * GoNext(), so it gets the same overlay, banner and wait as the full run.
 */
#include "menus/cut_scene_manager.h"

#include <string>

#include "ads/ad_requests.h"
#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "state/audio_settings.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

void CutSceneManager::start() {
  sb::Store& store = world().store();
  // The horn follows the sound switch, not the music switch.
  applyAudioSetting(store, stored::kSound, hornSound.get());
  ads::hideBanner();
  invoke(Op::kSecondSceneOn, 5.0f);
  // GoNext() stores this 1, so the button is first offered on the viewing after that.
  if (store.getInt(stored::kSkip) == 1) invoke(Op::kSkipButtonOn, 2.0f);
}

void CutSceneManager::SecondSceneOn() {
  const int32_t train = world().store().getInt(stored::kTrain);
  // An index outside the list, such as 3 with three trains, shows no model and writes a log line,
  // and the shot goes on without it.
  if (train >= 0 && static_cast<size_t>(train) < trains.size())
    setActive(trains[size_t(train)], true);
  else
    world().log().write("CutSceneManager: no train model for train " + std::to_string(train));
  setActive(firseScene, false);
  setActive(secondScene, true);
  click(hornSound);
  invoke(Op::kFadeInOn, 4.0f);
}

void CutSceneManager::FadeInOn() {
  setActive(fadeIn, true);
  invoke(Op::kInteriorSceneOn, 7.0f);
}

void CutSceneManager::InteriorSceneOn() {
  // Switched off here so that FadeInAgain() has an inactive object to switch on for the second use
  // of this fade.
  setActive(fadeIn, false);
  setActive(fadeOut, true);
  setActive(secondScene, false);
  setActive(interiorScene, true);
  invoke(Op::kFadeInAgain, 2.0f);
}

void CutSceneManager::FadeInAgain() {
  setActive(fadeIn, true);
  invoke(Op::kGoNext, 7.0f);
}

void CutSceneManager::GoNext() {
  setActive(loading, true);
  ads::showBanner();
  // Stored before the wait, whether the intro ran to its end or was skipped.
  world().store().setInt(stored::kSkip, 1);
  invoke(Op::kNext, 3.0f);
}

void CutSceneManager::Next() {
  world().loadScene(scene::kNames[scene::kGamePlay]);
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
  // Registered under the same constants that invoke() uses, so a timed call and its operation
  // cannot differ in name.
  t.op(Op::kSecondSceneOn, &CutSceneManager::SecondSceneOn);
  t.op(Op::kFadeInOn, &CutSceneManager::FadeInOn);
  t.op(Op::kInteriorSceneOn, &CutSceneManager::InteriorSceneOn);
  t.op(Op::kFadeInAgain, &CutSceneManager::FadeInAgain);
  t.op(Op::kGoNext, &CutSceneManager::GoNext);
  t.op(Op::kNext, &CutSceneManager::Next);
  t.op(Op::kSkipButtonOn, &CutSceneManager::SkipButtonOn);
}

}  // namespace game
