#pragma once
// SdlAudioBackend: plays clips on the audio device through SDL_mixer.
//
// One mixer channel per playing source. Each channel plays a silent carrier chunk on a loop and
// a channel effect writes the clip's samples into it, resampled to the device rate × the voice's
// pitch: the pitch (the running loop follows the train's speed) can then change while the sound
// plays, which a plain Mix_Chunk cannot do. SDL_mixer applies the channel volume and mixes.
//
// Threads: the effect runs on SDL's audio thread and touches only its channel's voice record;
// the main thread changes pitch and loop through atomics and starts or halts a channel only
// through SDL_mixer calls, which take the audio lock.

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace sb {

class SdlAudioBackend final : public AudioBackend {
 public:
  static constexpr int kChannels = 32;

  // Opens the default audio device; null with the reason in `error` when there is none.
  static std::unique_ptr<SdlAudioBackend> open(std::string& error);
  // Waits until SDL's audio, shut down in the background after a failed open, has gone.
  static void waitForClosing();
  ~SdlAudioBackend() override;

  const char* name() const override { return "sdl"; }
  VoiceId playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                   double seconds) override;
  void stop(VoiceId voice) override;
  bool isPlaying(VoiceId voice) const override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  void setLoop(VoiceId voice, bool loop) override;
  void update(float realDt) override;

  int deviceRate() const { return deviceRate_; }
  int deviceChannels() const { return deviceChannels_; }

  // The channel effect (public so the C callback can reach it); `stream` holds `len` bytes of
  // signed 16-bit device frames.
  struct Voice {
    // Set by the main thread while the channel is halted; read by the audio thread.
    const AudioClip* clip = nullptr;
    const int16_t* samples = nullptr;  // null until the clip is ready (then the audio thread's)
    size_t frames = 0;
    double rateRatio = 1.0;  // clip frames per device frame at pitch 1
    int outChannels = 2;
    // Audio thread only, while playing.
    double position = 0.0;
    int fadeIn = 0;  // frames of the start ramp still to go
    // Shared.
    std::atomic<float> pitch{1.0f};
    std::atomic<bool> loop{false};
    std::atomic<bool> finished{false};
    // Main thread only.
    uint32_t generation = 0;
    bool inUse = false;
  };
  static void renderVoice(Voice& voice, int16_t* out, int frames);

 private:
  SdlAudioBackend() = default;
  Voice* find(VoiceId voice);
  const Voice* find(VoiceId voice) const;
  void halt(int channel);

  std::array<Voice, kChannels> voices_;
  std::unique_ptr<uint8_t[]> carrierData_;
  void* carrier_ = nullptr;  // Mix_Chunk, kept out of this header
  int deviceRate_ = 0;
  int deviceChannels_ = 0;
};

}  // namespace sb
