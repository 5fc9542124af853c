// HandoverAudioBackend: sounds started before the device opens keep the null timeline, move to
// the device at the handover from where they had got to, with what was set on them since, and
// keep their handles; sounds over by then stay over; later sounds play on the device. And the
// timeline of a clip known by name only (its recipe read at the handover).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/handover_audio_backend.h"

namespace {

// A device that writes down what it is asked to play and what is changed on it.
class RecordingDevice final : public sb::AudioBackend {
 public:
  struct Sound {
    const sb::AudioClip* clip;
    bool loop;
    float volume;
    float pitch;
    double from;
    bool playing = true;
  };
  explicit RecordingDevice(std::vector<Sound>& sounds) : sounds_(sounds) {}

  const char* name() const override { return "recording"; }
  sb::VoiceId playFrom(const sb::AudioClip& clip, bool loop, float volume, float pitch,
                       double seconds) override {
    sounds_.push_back(Sound{&clip, loop, volume, pitch, seconds});
    return sb::VoiceId{uint32_t(sounds_.size() - 1), 1};
  }
  void stop(sb::VoiceId v) override { at(v).playing = false; }
  bool isPlaying(sb::VoiceId v) const override { return sounds_.at(v.slot).playing; }
  void setVolume(sb::VoiceId v, float volume) override { at(v).volume = volume; }
  void setPitch(sb::VoiceId v, float pitch) override { at(v).pitch = pitch; }
  void setLoop(sb::VoiceId v, bool loop) override { at(v).loop = loop; }
  void update(float) override {}

 private:
  Sound& at(sb::VoiceId v) { return sounds_.at(v.slot); }
  std::vector<Sound>& sounds_;
};

// One second at 1000 frames a second.
sb::AudioClip secondClip(const char* name) {
  return sb::AudioClip(name, 1000, 1, std::vector<int16_t>(1000, 0), true);
}

struct Handover {
  sb::HandoverAudioBackend backend;
  std::vector<RecordingDevice::Sound> device;
  void handOver() { backend.handOver(std::make_unique<RecordingDevice>(device)); }
};

TEST(HandoverAudioBackend, APlayingSoundCarriesOnOnTheDeviceWithWhatWasSetOnIt) {
  const sb::AudioClip music = secondClip("music");
  Handover h;
  const sb::VoiceId voice = h.backend.play(music, false, 1.0f, 1.0f);
  EXPECT_STREQ(h.backend.name(), "null");
  h.backend.update(0.25f);
  h.backend.setPitch(voice, 2.0f);
  h.backend.setVolume(voice, 0.4f);
  h.backend.setLoop(voice, true);
  h.backend.update(0.25f);  // 0.5 s of the clip at twice the rate
  h.handOver();

  EXPECT_STREQ(h.backend.name(), "recording");
  ASSERT_EQ(h.device.size(), 1u);
  const RecordingDevice::Sound& moved = h.device[0];
  EXPECT_EQ(moved.clip, &music);
  EXPECT_DOUBLE_EQ(moved.from, 0.75);
  EXPECT_FLOAT_EQ(moved.pitch, 2.0f);
  EXPECT_FLOAT_EQ(moved.volume, 0.4f);
  EXPECT_TRUE(moved.loop);
  // The handle from before the handover reaches the sound on the device.
  EXPECT_TRUE(h.backend.isPlaying(voice));
  h.backend.setVolume(voice, 0.1f);
  EXPECT_FLOAT_EQ(h.device[0].volume, 0.1f);
  h.backend.stop(voice);
  EXPECT_FALSE(h.device[0].playing);
  EXPECT_FALSE(h.backend.isPlaying(voice));
}

TEST(HandoverAudioBackend, SoundsOverBeforeTheHandoverStayOverAndLaterOnesPlayOnTheDevice) {
  const sb::AudioClip click = secondClip("click");
  const sb::AudioClip horn = secondClip("horn");
  Handover h;
  const sb::VoiceId ended = h.backend.play(click, false, 1.0f, 1.0f);
  const sb::VoiceId stopped = h.backend.play(horn, true, 1.0f, 1.0f);
  h.backend.stop(stopped);
  const sb::VoiceId playing = h.backend.play(horn, true, 1.0f, 1.0f);  // takes a freed slot
  h.backend.update(1.5f);
  EXPECT_FALSE(h.backend.isPlaying(ended));
  h.handOver();

  ASSERT_EQ(h.device.size(), 1u);  // only the loop still playing
  EXPECT_EQ(h.device[0].clip, &horn);
  EXPECT_DOUBLE_EQ(h.device[0].from, 0.5);
  EXPECT_FALSE(h.backend.isPlaying(ended));
  EXPECT_FALSE(h.backend.isPlaying(stopped));
  h.backend.stop(ended);  // stale: touches nothing on the device
  EXPECT_TRUE(h.device[0].playing);

  // A new sound on the device gets the device's next slot; its handle and the moved one's never
  // reach each other's sound, though both are the device's first generation.
  const sb::VoiceId later = h.backend.play(click, false, 1.0f, 1.0f);
  ASSERT_EQ(h.device.size(), 2u);
  EXPECT_DOUBLE_EQ(h.device[1].from, 0.0);
  h.backend.stop(later);
  EXPECT_FALSE(h.device[1].playing);
  EXPECT_TRUE(h.backend.isPlaying(playing));
  EXPECT_TRUE(h.device[0].playing);
}

// A clip whose recipe is still unread plays on the timeline without an end; described, it ends
// or loops by its length from where it has got to.
TEST(NullAudioBackend, AClipOfUnknownLengthPlaysOnUntilItIsDescribed) {
  sb::AudioClip music("music");
  sb::AudioClip click("click");
  sb::NullAudioBackend timeline;
  const sb::VoiceId loop = timeline.play(music, true, 1.0f, 1.0f);
  const sb::VoiceId once = timeline.play(click, false, 1.0f, 1.0f);
  timeline.update(2.5f);
  EXPECT_TRUE(timeline.isPlaying(loop));
  EXPECT_TRUE(timeline.isPlaying(once));
  music.describe(1000, 1, 1000, true);
  click.describe(1000, 1, 100, false);
  timeline.update(0.25f);
  EXPECT_TRUE(timeline.isPlaying(loop));
  EXPECT_NEAR(timeline.position(loop), 0.75, 1e-6);
  EXPECT_FALSE(timeline.isPlaying(once));
}

}  // namespace
