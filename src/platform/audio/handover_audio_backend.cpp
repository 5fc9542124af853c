// The timeline until the device, then the device; see handover_audio_backend.h.

#include "platform/audio/handover_audio_backend.h"

#include <cstdint>

namespace sb {
namespace {

// The device's handles carry this bit in their slot, so that they are never taken for the
// timeline's (both count slots and generations from the same start).
constexpr uint32_t kOnDevice = 1u << 31;

bool same(VoiceId a, VoiceId b) {
  return a.slot == b.slot && a.generation == b.generation;
}

}  // namespace

void HandoverAudioBackend::handOver(std::unique_ptr<AudioBackend> device) {
  // A second call, or one without a device, changes nothing; the device passed to a repeated call
  // is destroyed on return.
  if (device_ || !device) return;
  for (const Waiting& w : waiting_) {
    // A record outlives its sound, since stop() and a clip's natural end leave it in place, so the
    // timeline decides what still plays.
    if (!w.clip || !timeline_.isPlaying(w.voice)) continue;
    const VoiceId there =
        device->playFrom(*w.clip, w.loop, w.volume, w.pitch, timeline_.position(w.voice));
    // A sound the device does not start gets no pair, so its old handle reaches nothing from then
    // on and reads as not playing.
    if (there) moved_.emplace_back(w.voice, there);
  }
  waiting_.clear();
  waiting_.shrink_to_fit();
  device_ = std::move(device);
}

// Device handles lose their mark here: slot 0x80000003 becomes slot 3 on the device. Unmarked
// handles come from the timeline, and once the device is in they count only if moved_ pairs them.
std::pair<AudioBackend*, VoiceId> HandoverAudioBackend::reach(VoiceId voice) const {
  if (!voice) return {nullptr, voice};
  if (voice.slot & kOnDevice)
    return {device_.get(), VoiceId{voice.slot & ~kOnDevice, voice.generation}};
  if (!device_) return {const_cast<NullAudioBackend*>(&timeline_), voice};
  for (const auto& [before, there] : moved_)
    if (same(before, voice)) return {device_.get(), there};
  return {nullptr, voice};  // it had ended before the handover
}

HandoverAudioBackend::Waiting* HandoverAudioBackend::waiting(VoiceId voice) {
  // After the handover the records are gone, so the setters change the device's voice alone.
  if (device_ || !voice || voice.slot >= waiting_.size()) return nullptr;
  Waiting& w = waiting_[voice.slot];
  return same(w.voice, voice) ? &w : nullptr;
}

VoiceId HandoverAudioBackend::playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                                       double seconds) {
  if (device_) {
    const VoiceId there = device_->playFrom(clip, loop, volume, pitch, seconds);
    return there ? VoiceId{there.slot | kOnDevice, there.generation} : there;
  }
  const VoiceId voice = timeline_.playFrom(clip, loop, volume, pitch, seconds);
  // The timeline's slot is the index here. A reused slot overwrites the ended sound's record, and
  // the handle stored in it lets waiting() turn down the older one.
  if (voice.slot >= waiting_.size()) waiting_.resize(voice.slot + 1);
  waiting_[voice.slot] = Waiting{voice, &clip, loop, volume, pitch};
  return voice;
}

void HandoverAudioBackend::stop(VoiceId voice) {
  if (auto [backend, v] = reach(voice); backend) backend->stop(v);
}

bool HandoverAudioBackend::isPlaying(VoiceId voice) const {
  const auto [backend, v] = reach(voice);
  return backend && backend->isPlaying(v);
}

void HandoverAudioBackend::setVolume(VoiceId voice, float volume) {
  // The timeline ignores volume, so this record is the only place a change made before the
  // handover survives.
  if (Waiting* w = waiting(voice)) w->volume = volume;
  if (auto [backend, v] = reach(voice); backend) backend->setVolume(v, volume);
}

void HandoverAudioBackend::setPitch(VoiceId voice, float pitch) {
  // Both need the pitch: the record to start the sound on the device, the timeline to advance its
  // position at the right rate.
  if (Waiting* w = waiting(voice)) w->pitch = pitch;
  if (auto [backend, v] = reach(voice); backend) backend->setPitch(v, pitch);
}

void HandoverAudioBackend::setLoop(VoiceId voice, bool loop) {
  if (Waiting* w = waiting(voice)) w->loop = loop;
  if (auto [backend, v] = reach(voice); backend) backend->setLoop(v, loop);
}

void HandoverAudioBackend::update(float realDt) {
  if (device_)
    device_->update(realDt);
  else
    timeline_.update(realDt);
}

}  // namespace sb
