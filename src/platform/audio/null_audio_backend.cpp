// The headless audio timeline; see null_audio_backend.h.

#include "platform/audio/null_audio_backend.h"

#include <cmath>

#include "platform/audio/audio_clip.h"

namespace sb {

// Takes the first inactive slot and grows the table only when none is free. The raised generation
// makes earlier handles to the slot stale: after a reuse, generation 1 no longer matches 2 in
// find().
VoiceId NullAudioBackend::playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                                   double seconds) {
  (void)volume;
  size_t slot = 0;
  while (slot < voices_.size() && voices_[slot].active) ++slot;
  if (slot == voices_.size()) voices_.emplace_back();
  Voice& v = voices_[slot];
  ++v.generation;
  if (v.generation == 0) v.generation = 1;  // wrapped: 0 means "no voice"
  v.active = true;
  v.loop = loop;
  v.pitch = pitch;
  v.length = clip.length();
  // update() reads the clip through this pointer until its length is known, so the clip must live
  // that long while the voice is active.
  v.undescribed = clip.described() ? nullptr : &clip;
  v.position = seconds > 0.0 ? seconds : 0.0;
  return VoiceId{uint32_t(slot), v.generation};
}

// The pointer is good only until playFrom() next grows the table.
NullAudioBackend::Voice* NullAudioBackend::find(VoiceId id) {
  if (!id || id.slot >= voices_.size()) return nullptr;
  Voice& v = voices_[id.slot];
  return v.active && v.generation == id.generation ? &v : nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::find(VoiceId id) const {
  return const_cast<NullAudioBackend*>(this)->find(id);
}

void NullAudioBackend::stop(VoiceId id) {
  if (Voice* v = find(id)) v->active = false;
}

bool NullAudioBackend::isPlaying(VoiceId id) const {
  return find(id) != nullptr;
}

void NullAudioBackend::setVolume(VoiceId id, float volume) {
  (void)id;
  (void)volume;
}

void NullAudioBackend::setPitch(VoiceId id, float pitch) {
  if (Voice* v = find(id)) v->pitch = pitch;
}

void NullAudioBackend::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop = loop;
}

void NullAudioBackend::update(float realDt) {
  for (Voice& v : voices_) {
    if (!v.active) continue;
    // Position counts seconds of the clip, not real time: 0.5 s at pitch 2 advances it by 1.0.
    v.position += double(realDt) * double(v.pitch);
    if (v.undescribed) {
      // The position has already advanced, so once the length arrives the voice ends or wraps as
      // if it had been known from the start.
      if (!v.undescribed->described()) continue;
      v.length = v.undescribed->length();
      v.undescribed = nullptr;
    }
    if (v.position < v.length) continue;
    // The remainder covers several loops passed in one step: 7.5 s into a 2 s clip becomes 1.5. A
    // looping clip of length zero ends instead, as there is nothing to divide by.
    if (v.loop && v.length > 0.0)
      v.position = std::fmod(v.position, v.length);
    else
      v.active = false;
  }
}

size_t NullAudioBackend::playingCount() const {
  size_t n = 0;
  for (const Voice& v : voices_) n += v.active ? 1 : 0;
  return n;
}

double NullAudioBackend::position(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->position : 0.0;
}

}  // namespace sb
