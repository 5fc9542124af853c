// The audio device through SDL_mixer; see sdl_audio_backend.h.

#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_platform.h"

namespace sb {
namespace {

// SDL_mixer's functions (bound on first use: most runs never open a device).
const audio_platform::MixerApi& mix() {
  return audio_platform::mixer();
}

constexpr int kCarrierFrames = 1024;
// A short ramp at the start of every sound, so that a loop that starts mid-wave does not click.
constexpr int kFadeInFrames = 64;

void effectCallback(int channel, void* stream, int len, void* udata) {
  (void)channel;
  auto* voice = static_cast<SdlAudioBackend::Voice*>(udata);
  const int frames = len / int(sizeof(int16_t)) / voice->outChannels;
  SdlAudioBackend::renderVoice(*voice, static_cast<int16_t*>(stream), frames);
}

}  // namespace

void SdlAudioBackend::renderVoice(Voice& v, int16_t* out, int frames) {
  const double step = v.rateRatio * double(v.pitch.load(std::memory_order_relaxed));
  const bool loop = v.loop.load(std::memory_order_relaxed);
  const double end = double(v.frames);
  // A clip still being synthesised plays as silence for its length; its samples join in where
  // the voice has got to once they are there (after the start ramp, so mid-wave is no click).
  if (!v.samples && v.clip && v.clip->ready()) v.samples = v.clip->samples().data();
  for (int f = 0; f < frames; ++f) {
    int16_t value = 0;
    if (!v.finished.load(std::memory_order_relaxed) && v.frames > 0) {
      if (v.samples) {
        const size_t i = size_t(v.position);
        const double frac = v.position - double(i);
        // The frame after the last one is the first again when looping (the loops are
        // seamless).
        const size_t next = i + 1 < v.frames ? i + 1 : (loop ? 0 : i);
        double s = v.samples[i] + (v.samples[next] - v.samples[i]) * frac;
        if (v.fadeIn > 0) s *= 1.0 - double(v.fadeIn--) / kFadeInFrames;
        value = int16_t(std::lrint(s));
      }
      v.position += step;
      if (v.position >= end) {
        if (loop)
          v.position = std::fmod(v.position, end);
        else
          v.finished.store(true, std::memory_order_release);
      }
    }
    for (int c = 0; c < v.outChannels; ++c) *out++ = value;
  }
}

void SdlAudioBackend::waitForClosing() {
  audio_platform::waitForAudioQuit();
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
  waitForClosing();
  if (!mix().loaded) {
    error = audio_platform::mixerMissing();
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Signed 16-bit frames (the effect writes them); rate and channel count as the device likes.
  if (mix().openAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
      0) {
    error = SDL_GetError();
    audio_platform::quitAudioSoon();
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (mix().querySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS) {
    error = "the device does not take signed 16-bit samples";
    mix().closeAudio();
    audio_platform::quitAudioSoon();
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  b->deviceRate_ = rate;
  b->deviceChannels_ = channels;
  mix().allocateChannels(kChannels);
  const size_t bytes = size_t(kCarrierFrames) * size_t(channels) * sizeof(int16_t);
  b->carrierData_ = std::make_unique<uint8_t[]>(bytes);  // zeroed: silence
  b->carrier_ = mix().quickLoadRaw(b->carrierData_.get(), Uint32(bytes));
  if (!b->carrier_) {
    error = SDL_GetError();
    return nullptr;  // the destructor closes the device
  }
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (deviceRate_ == 0) return;
  mix().haltChannel(-1);
  if (carrier_) mix().freeChunk(static_cast<Mix_Chunk*>(carrier_));
  mix().closeAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VoiceId SdlAudioBackend::playFrom(const AudioClip& clip, bool loop, float volume, float pitch,
                                  double seconds) {
  int channel = 0;
  while (channel < kChannels && voices_[channel].inUse) ++channel;
  if (channel == kChannels || clip.frames() == 0) return VoiceId{};
  Voice& v = voices_[channel];
  // The channel is halted: the audio thread does not look at this record until Mix_PlayChannel.
  v.clip = &clip;
  v.samples = clip.ready() ? clip.samples().data() : nullptr;
  v.frames = clip.frames();
  v.rateRatio = double(clip.sampleRate()) / double(deviceRate_);
  v.outChannels = deviceChannels_;
  // Within the clip: a loop wraps round, a sound already past its end is over at once.
  const double start = std::max(0.0, seconds) * double(clip.sampleRate());
  const bool over = !loop && start >= double(v.frames);
  v.position = over ? 0.0 : std::fmod(start, double(v.frames));
  v.fadeIn = kFadeInFrames;
  v.pitch.store(pitch);
  v.loop.store(loop);
  v.finished.store(over);
  v.inUse = true;
  if (++v.generation == 0) v.generation = 1;
  mix().registerEffect(channel, effectCallback, nullptr, &v);
  mix().volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (mix().playChannelTimed(channel, static_cast<Mix_Chunk*>(carrier_), -1, -1) < 0) {
    v.inUse = false;
    return VoiceId{};
  }
  return VoiceId{uint32_t(channel), v.generation};
}

SdlAudioBackend::Voice* SdlAudioBackend::find(VoiceId id) {
  if (!id || id.slot >= uint32_t(kChannels)) return nullptr;
  Voice& v = voices_[id.slot];
  return v.inUse && v.generation == id.generation ? &v : nullptr;
}

const SdlAudioBackend::Voice* SdlAudioBackend::find(VoiceId id) const {
  return const_cast<SdlAudioBackend*>(this)->find(id);
}

void SdlAudioBackend::halt(int channel) {
  // Halting takes the audio lock and drops the channel's effect: after it, the audio thread no
  // longer reads the voice record.
  mix().haltChannel(channel);
  voices_[channel].inUse = false;
}

void SdlAudioBackend::stop(VoiceId id) {
  if (find(id)) halt(int(id.slot));
}

bool SdlAudioBackend::isPlaying(VoiceId id) const {
  const Voice* v = find(id);
  return v && !v->finished.load(std::memory_order_acquire);
}

void SdlAudioBackend::setVolume(VoiceId id, float volume) {
  if (find(id))
    mix().volume(int(id.slot), int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::setPitch(VoiceId id, float pitch) {
  if (Voice* v = find(id)) v->pitch.store(pitch, std::memory_order_relaxed);
}

void SdlAudioBackend::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop.store(loop, std::memory_order_relaxed);
}

void SdlAudioBackend::update(float realDt) {
  (void)realDt;  // the device keeps its own time
  for (int c = 0; c < kChannels; ++c)
    if (voices_[c].inUse && voices_[c].finished.load(std::memory_order_acquire)) halt(c);
}

}  // namespace sb
