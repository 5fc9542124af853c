// The device backend: the channel effect that resamples a clip (pitch, loop, end), and playing
// on SDL's dummy audio device, which needs no sound card.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/sdl_audio_backend.h"
#include "test_support.h"

namespace {

using Voice = sb::SdlAudioBackend::Voice;

// A voice over a ramp clip 0, 100, 200 …, with no start ramp, as the audio thread sees it.
struct RampVoice {
  explicit RampVoice(size_t frames, double ratio = 1.0, bool loop = false, float pitch = 1.0f) {
    for (size_t i = 0; i < frames; ++i) samples.push_back(int16_t(i * 100));
    v.samples = samples.data();
    v.frames = frames;
    v.rateRatio = ratio;
    v.outChannels = 2;
    v.loop = loop;
    v.pitch = pitch;
  }
  // Renders `frames` device frames; returns the left channel (and checks the right matches).
  std::vector<int> render(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, 1234);
    sb::SdlAudioBackend::renderVoice(v, out.data(), frames);
    std::vector<int> left;
    for (int f = 0; f < frames; ++f) {
      EXPECT_EQ(out[size_t(f) * 2], out[size_t(f) * 2 + 1]) << f;
      left.push_back(out[size_t(f) * 2]);
    }
    return left;
  }
  std::vector<int16_t> samples;
  Voice v;
};

TEST(SdlAudioBackend, ResamplesWithPitchAndEnds) {
  RampVoice plain(4);
  EXPECT_EQ(plain.render(6), (std::vector<int>{0, 100, 200, 300, 0, 0}));
  EXPECT_TRUE(plain.v.finished);

  RampVoice fast(8, 1.0, false, 2.0f);  // an octave up: every other frame
  EXPECT_EQ(fast.render(5), (std::vector<int>{0, 200, 400, 600, 0}));

  RampVoice upsampled(3, 0.5);  // a 22.05 kHz clip on a 44.1 kHz device
  EXPECT_EQ(upsampled.render(7), (std::vector<int>{0, 50, 100, 150, 200, 200, 0}));

  RampVoice looping(3, 1.0, true);
  EXPECT_EQ(looping.render(7), (std::vector<int>{0, 100, 200, 0, 100, 200, 0}));
  EXPECT_FALSE(looping.v.finished);

  // The pitch can change between two buffers of the audio thread.
  RampVoice bent(10);
  EXPECT_EQ(bent.render(2), (std::vector<int>{0, 100}));
  bent.v.pitch = 3.0f;
  EXPECT_EQ(bent.render(3), (std::vector<int>{200, 500, 800}));
}

TEST(SdlAudioBackend, StartRampTakesTheClickOutOfALoopStartingMidWave) {
  RampVoice loud(100);
  for (auto& s : loud.samples) s = 20000;
  loud.v.fadeIn = 64;
  const std::vector<int> out = loud.render(70);
  EXPECT_EQ(out[0], 0);
  for (size_t i = 1; i < 64; ++i) EXPECT_GT(out[i], out[i - 1]) << i;
  EXPECT_EQ(out[65], 20000);
}

// A sound started before its clip is synthesised keeps time: silence for as long as the samples
// are missing, then the clip from where the voice has got to.
TEST(SdlAudioBackend, AClipNotYetSynthesisedPlaysSilentlyForItsLength) {
  sb::AudioClip clip("late", 44100, 1, size_t(6), false);
  RampVoice v(6);
  v.v.clip = &clip;
  v.v.samples = nullptr;
  EXPECT_EQ(v.render(2), (std::vector<int>{0, 0}));
  EXPECT_FALSE(v.v.finished);
  clip.fill({0, 100, 200, 300, 400, 500});
  EXPECT_EQ(v.render(6), (std::vector<int>{200, 300, 400, 500, 0, 0}));
  EXPECT_TRUE(v.v.finished);

  sb::AudioClip never("never", 44100, 1, size_t(3), false);
  RampVoice silent(3);
  silent.v.clip = &never;
  silent.v.samples = nullptr;
  EXPECT_EQ(silent.render(4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(silent.v.finished);
}

TEST(SdlAudioBackend, PlaysAndStopsOnTheDummyDevice) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto backend = sb::SdlAudioBackend::open(error);
  ::unsetenv("SDL_AUDIODRIVER");
  if (!backend) GTEST_SKIP() << "no dummy audio driver: " << error;
  EXPECT_GT(backend->deviceRate(), 0);

  sb::AudioClip clip("tone", 22050, 1, std::vector<int16_t>(22050 * 10, 1000), true);
  sb::VoiceId a = backend->play(clip, true, 0.5f, 1.0f);
  sb::VoiceId b = backend->play(clip, true, 1.0f, 1.5f);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a.slot, b.slot);  // a channel each
  backend->update(sbtest::kFrame);
  EXPECT_TRUE(backend->isPlaying(a));
  backend->stop(a);
  EXPECT_FALSE(backend->isPlaying(a));
  EXPECT_TRUE(backend->isPlaying(b));
  // The freed channel goes to the next sound; the old handle does not reach it.
  sb::VoiceId c = backend->play(clip, false, 1.0f, 1.0f);
  EXPECT_EQ(c.slot, a.slot);
  backend->stop(a);
  EXPECT_TRUE(backend->isPlaying(c));

  // The device's audio thread plays a short clip to its end (waited for, not timed).
  backend->stop(c);
  sb::AudioClip shortClip("tick", 22050, 1, std::vector<int16_t>(1100, 1000), false);
  sb::VoiceId tick = backend->play(shortClip, false, 1.0f, 1.0f);
  ASSERT_TRUE(tick);
  for (int i = 0; i < 500 && backend->isPlaying(tick); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    backend->update(0.01f);
  }
  EXPECT_FALSE(backend->isPlaying(tick));
  // Handed on past its end, a sound is over at once and a loop wraps round and plays on.
  const sb::VoiceId over = backend->playFrom(shortClip, false, 1.0f, 1.0f, 1.0);
  const sb::VoiceId wrapped = backend->playFrom(shortClip, true, 1.0f, 1.0f, 1.0);
  ASSERT_TRUE(over);
  EXPECT_FALSE(backend->isPlaying(over));
  EXPECT_TRUE(backend->isPlaying(wrapped));
  backend->stop(wrapped);
  backend->update(0.01f);  // frees the ended sound's channel
  c = backend->play(clip, false, 1.0f, 1.0f);

  // Every channel busy: the next sound is refused, not queued over another.
  std::vector<sb::VoiceId> more;
  for (int i = 2; i < sb::SdlAudioBackend::kChannels; ++i)
    more.push_back(backend->play(clip, true, 1.0f, 1.0f));
  for (const sb::VoiceId& v : more) EXPECT_TRUE(v);
  EXPECT_FALSE(backend->play(clip, true, 1.0f, 1.0f));
}

}  // namespace
