/*
 * Keeps the visible button, the audio source and the stored value of each switch in step. On start
 * the values flow from the store to the buttons and sources; a press on a switch goes the other
 * way and ends by writing the store. A handler is named after the button pressed, not after the
 * state it leads to.
 */
#include "menus/settings.h"

#include "menus/menu_helpers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "state/audio_settings.h"
#include "state/stored_keys.h"

namespace game {

namespace {

void enable(sb::AudioSource* source, bool enabled) {
  if (source) source->setEnabled(enabled);
}

}  // namespace

void Settings::start() {
  sb::Store& store = world().store();
  // Off and on are tested separately, so a value that is neither, such as 0, leaves the buttons
  // and the source as they were built.
  if (store.getInt(stored::kSound) == kAudioOff) {
    showPair(soundOnButton, soundOffButton, false);
    enable(buttonSound.get(), false);
  }
  if (store.getInt(stored::kSound) == kAudioOn) {
    showPair(soundOnButton, soundOffButton, true);
    enable(buttonSound.get(), true);
  }
  if (store.getInt(stored::kMusic) == kAudioOff) {
    showPair(musicOnButton, musicOffButton, false);
    enable(musicSource(), false);
  }
  if (store.getInt(stored::kMusic) == kAudioOn) {
    showPair(musicOnButton, musicOffButton, true);
    enable(musicSource(), true);
  }
}

void Settings::update() {
  sceneIndex = world().activeSceneIndex();
}

void Settings::SoundOnButton() {
  showPair(soundOnButton, soundOffButton, false);
  // Once disabled, this source stays silent for later clicks too, so the press that turns sound
  // off makes no click.
  enable(buttonSound.get(), false);
  world().store().setInt(stored::kSound, kAudioOff);
}

void Settings::SoundOffButton() {
  showPair(soundOnButton, soundOffButton, true);
  enable(buttonSound.get(), true);
  world().store().setInt(stored::kSound, kAudioOn);
}

void Settings::MusicOnButton() {
  showPair(musicOnButton, musicOffButton, false);
  if (sb::AudioSource* music = musicSource()) {
    // Playback is ended as well as the source disabled, so turning music on again has to call
    // play().
    music->stop();
    music->setEnabled(false);
  }
  world().store().setInt(stored::kMusic, kAudioOff);
}

void Settings::MusicOffButton() {
  showPair(musicOnButton, musicOffButton, true);
  if (sb::AudioSource* music = musicSource()) {
    // Must come before play(), because a disabled source stays silent.
    music->setEnabled(true);
    music->play();  // the clip the music player set last
  }
  world().store().setInt(stored::kMusic, kAudioOn);
}

void Settings::BackButton() {
  // Plays the audio source found on the object that holds buttonSound, which need not be the
  // referenced one if that object has several.
  if (buttonSound) click(buttonSound->object().getComponent<sb::AudioSource>());
  object().setActive(false);
}

void Settings::CLoseButton() {
  object().setActive(false);
}

// Shows exactly one button of a pair: isOn true shows `on` and hides `off`, false the reverse.
void Settings::showPair(const sb::Ref<sb::Object>& on, const sb::Ref<sb::Object>& off, bool isOn) {
  setActive(on, isOn);
  setActive(off, !isOn);
}

void Settings::describe(sb::TypeBuilder<Settings>& t) {
  t.field("buttonSound", &Settings::buttonSound);
  t.field("soundOnButton", &Settings::soundOnButton);
  t.field("soundOffButton", &Settings::soundOffButton);
  t.field("musicOnButton", &Settings::musicOnButton);
  t.field("musicOffButton", &Settings::musicOffButton);
  t.field("sceneIndex", &Settings::sceneIndex);
  t.op("SoundOnButton", &Settings::SoundOnButton);
  t.op("SoundOffButton", &Settings::SoundOffButton);
  t.op("MusicOnButton", &Settings::MusicOnButton);
  t.op("MusicOffButton", &Settings::MusicOffButton);
  t.op("BackButton", &Settings::BackButton);
  t.op("CLoseButton", &Settings::CLoseButton);
}

}  // namespace game
