// AudioSource; see audio_source.h.

#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

// Turns requests on a component into calls on the world's audio backend, holding one voice at a
// time. The first play() that gets past its checks looks the backend up and keeps the pointer; the
// other calls only test that pointer, so before then they just store settings. Loop, volume and
// pitch live here, are handed over when a voice starts, and are passed on while voice_ is set.
AudioBackend* AudioSource::backend() {
  if (!backend_) {
    if (AudioModule* m = world().module<AudioModule>()) backend_ = &m->backend();
  }
  // A failed lookup is not remembered, so a later play() looks again; only the message is limited
  // to once.
  if (!backend_ && !warned_) {
    warned_ = true;
    world().log().write("AudioSource on \"" + object().name() +
                        "\": the world has no AudioModule; nothing plays");
  }
  return backend_;
}

void AudioSource::play() {
  if (!clip_ || !isActiveAndEnabled()) return;
  AudioBackend* b = backend();
  if (!b) return;
  // The old voice goes first: once voice_ is overwritten, nothing here could stop it.
  b->stop(voice_);
  voice_ = b->play(*clip_, loop_, volume_, pitch_);
}

void AudioSource::stop() {
  if (voice_ && backend_) backend_->stop(voice_);
  voice_ = VoiceId{};
}

bool AudioSource::isPlaying() const {
  return voice_ && backend_ && backend_->isPlaying(voice_);
}

void AudioSource::setClip(const AudioClip* clip) {
  // Setting the same clip again leaves it sounding.
  if (clip != clip_) stop();
  clip_ = clip;
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (voice_ && backend_) backend_->setLoop(voice_, loop);
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ && backend_) backend_->setVolume(voice_, volume_);
}

void AudioSource::setPitch(float pitch) {
  pitch_ = std::clamp(pitch, 0.1f, 4.0f);
  if (voice_ && backend_) backend_->setPitch(voice_, pitch_);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  stop();
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.property("clip", &AudioSource::clip, &AudioSource::setClip);
  t.property("loop", &AudioSource::loop, &AudioSource::setLoop);
  t.property("volume", &AudioSource::volume, &AudioSource::setVolume);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.property("pitch", &AudioSource::pitch, &AudioSource::setPitch);
  t.op("Play", &AudioSource::play);
  t.op("Stop", &AudioSource::stop);
}

}  // namespace sb
