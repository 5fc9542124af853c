#include "state/audio_settings.h"

#include "platform/audio/audio_source.h"
#include "platform/store/store.h"
#include "state/bg_sound.h"

namespace game {

void applyAudioSetting(const sb::Store& store, std::string_view key, sb::AudioSource* source) {
  if (!source) return;
  // Two independent reads, as every reader of these switches does.
  if (store.getInt(key) == kAudioOff) source->setEnabled(false);
  if (store.getInt(key) == kAudioOn) source->setEnabled(true);
}

sb::AudioSource* musicSource() {
  return BGSound::instance ? BGSound::instance->audioSource() : nullptr;
}

}  // namespace game
