#pragma once
// HandoverAudioBackend: the backend of a game that plays on the audio device, for the whole run,
// whether the device is open yet or not. Until it is handed the device it keeps the null
// timeline of what is playing; handOver() starts every sound still playing on the device, each
// from where it has got to, and from then on everything plays there. The sources' handles stay
// good across the handover.
//
// A browser's device opens at the player's first gesture, not at start-up: before it, nothing
// could be heard anyway (the browsers' autoplay rule), and opening it costs the start a frame's
// worth of time on a phone.

#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/null_audio_backend.h"

namespace sb {

class HandoverAudioBackend final : public AudioBackend {
 public:
  // Moves the sounds playing now to `device` and plays everything there from now on. Once only.
  void handOver(std::unique_ptr<AudioBackend> device);
  bool handedOver() const { return device_ != nullptr; }

  const char* name() const override { return device_ ? device_->name() : timeline_.name(); }
  VoiceId playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                   double seconds) override;
  void stop(VoiceId voice) override;
  bool isPlaying(VoiceId voice) const override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setLoop(VoiceId voice, bool loop) override;
  void update(float realDt) override;

 private:
  // What the timeline does not keep of a sound, for starting it again on the device: one record
  // per timeline slot.
  struct Waiting {
    VoiceId voice;
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
  };
  // The backend that plays `voice`, and the voice there; null for a stale handle.
  std::pair<AudioBackend*, VoiceId> reach(VoiceId voice) const;
  Waiting* waiting(VoiceId voice);

  NullAudioBackend timeline_;
  std::vector<Waiting> waiting_;
  std::unique_ptr<AudioBackend> device_;
  // The timeline's handles of the sounds that moved, and theirs on the device.
  std::vector<std::pair<VoiceId, VoiceId>> moved_;
};

}  // namespace sb
