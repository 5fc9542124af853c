#pragma once
// NullAudioBackend: the headless twin of the device backend. Plays nothing, but keeps the same
// timeline: a voice is playing for its clip's length (divided by its pitch) of real time, as
// counted by update(realDt); a looping voice plays until stopped. A clip whose length is not
// known yet (AudioClip::described()) plays on until it is, then ends or loops by it. Does not
// allocate once its voice table has grown to the most voices that played at once.

#include <cstddef>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace sb {

class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  VoiceId playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                   double seconds) override;
  void stop(VoiceId voice) override;
  bool isPlaying(VoiceId voice) const override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setLoop(VoiceId voice, bool loop) override;
  void update(float realDt) override;

  // Voices playing now. For tests and diagnostics.
  size_t playingCount() const;
  // Seconds of the clip played so far (at normal pitch); 0 for a stale handle. For tests.
  double position(VoiceId voice) const;

 private:
  struct Voice {
    uint32_t generation = 0;
    bool active = false;
    bool loop = false;
    float pitch = 1.0f;
    double length = 0.0;                     // seconds at normal pitch
    double position = 0.0;                   // seconds at normal pitch
    const AudioClip* undescribed = nullptr;  // the clip, while its length is not known
  };
  Voice* find(VoiceId voice);
  const Voice* find(VoiceId voice) const;

  std::vector<Voice> voices_;
};

}  // namespace sb
