#pragma once
// AudioBackend: what plays the sources' clips. Two implementations: SdlAudioBackend (the audio
// device, through SDL_mixer) and NullAudioBackend (no device, but the same timeline of what is
// playing), and HandoverAudioBackend, which plays on the timeline until the device opens and on
// the device after it. The AudioModule chooses at start-up; game code never sees which.
//
// Main thread only; a device backend hands samples to its own audio thread internally.

#include <cstdint>

namespace sb {

class AudioClip;

// A handle to one playing sound. Stale once the sound ends or is stopped: a later sound in the
// same slot gets a new generation, so an old handle never stops someone else's sound.
struct VoiceId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no voice
  explicit operator bool() const { return generation != 0; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // "sdl" or "null", for the log.
  virtual const char* name() const = 0;
  // Starts `clip` from its first frame. `volume` 0..1; `pitch` scales the playback rate (and the
  // length, for the null timeline). An empty VoiceId when nothing can play (no free channel).
  VoiceId play(const AudioClip& clip, bool loop, float volume, float pitch) {
    return playFrom(clip, loop, volume, pitch, 0.0);
  }
  // As play(), `seconds` into the clip (at normal pitch): a sound that was playing before the
  // device opened carries on there from where it had got to.
  virtual VoiceId playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                           double seconds) = 0;
  // Ends the voice at once; a stale handle is ignored.
  virtual void stop(VoiceId voice) = 0;
  // True from play() until the clip has played to its end (never, when looping) or stop().
  virtual bool isPlaying(VoiceId voice) const = 0;
  // Changes of a playing voice; stale handles are ignored.
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  virtual void setLoop(VoiceId voice, bool loop) = 0;
  // Once per frame, with the unscaled frame time: the null backend's clock moves on, the device
  // backend frees the channels of voices that have finished.
  virtual void update(float realDt) = 0;
};

}  // namespace sb
