#include "state/bg_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "state/build_list.h"

namespace game {

BGSound* BGSound::instance = nullptr;

namespace {

// The scenes after which the menu clip returns once gameplay has been left: the main menu, the
// selection, the train selection and the result screen. The cut-scene keeps what plays.
bool playsMenuMusic(int32_t index) {
  return index == scene::kMainMenu || index == scene::kSelection ||
         index == scene::kTrainSelection || index == scene::kGameOver;
}

}  // namespace

sb::AudioSource* BGSound::audioSource() const {
  return object().getComponent<sb::AudioSource>();
}

void BGSound::awake() {
  if (!instance) {
    instance = this;
  } else if (&instance->object() != &object()) {
    // A copy brought in by another load of "MainMenu": the first player keeps the music.
    world().destroy(object());
  }
  world().dontDestroyOnLoad(object());
}

void BGSound::update() {
  sceneIndex = world().activeSceneIndex();
  if (!oneTime && sceneIndex == scene::kMainMenu) {
    playClip(MainMenuBG);
    oneTime = true;
  }
  if (sceneIndex == scene::kGamePlay) {
    if (!change) {
      playClip(GamePlayBG);
      change = true;
    }
  } else if (!change) {
    return;
  }
  if (playsMenuMusic(sceneIndex)) {
    playClip(MainMenuBG);
    change = false;
  }
}

void BGSound::onDestroy() {
  if (instance == this) instance = nullptr;
}

void BGSound::playClip(const sb::AudioClip* clip) {
  sb::AudioSource* source = audioSource();
  if (!source) return;
  source->setClip(clip);
  source->play();
}

void BGSound::describe(sb::TypeBuilder<BGSound>& t) {
  t.field("sceneIndex", &BGSound::sceneIndex);
  t.field("GamePlayBG", &BGSound::GamePlayBG);
  t.field("MainMenuBG", &BGSound::MainMenuBG);
  t.field("change", &BGSound::change);
  t.field("oneTime", &BGSound::oneTime);
}

}  // namespace game
