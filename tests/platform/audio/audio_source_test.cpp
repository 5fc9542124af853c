// AudioSource through the AudioModule on the null backend: the is-playing timeline in real time,
// loops, enabled and active rules, restarts, clips named in scene files, the Play and Stop
// operations, and the fall-back from a missing audio device.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/register_types.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace {

using sbtest::kFrame;

// Two short clips: "beep" lasts 1 s, "blip" 0.2 s (whole numbers of frames at 60 per second).
std::unique_ptr<sb::SoundBank> testBank() {
  // The clip name is the file name without ".json", so "beep.json" is later found as "beep". A
  // refused recipe fails the test here with the parser's message, before a missing clip can
  // confuse the timing checks.
  auto bank = std::make_unique<sb::SoundBank>();
  std::string error;
  EXPECT_TRUE(bank->addRecipe(R"({"kind": "effect", "length": 1.0, "layers": [{"freqs": [440]}]})",
                              "beep.json", error))
      << error;
  EXPECT_TRUE(bank->addRecipe(R"({"kind": "effect", "length": 0.2, "layers": [{"freqs": [880]}]})",
                              "blip.json", error))
      << error;
  return bank;
}

// A world with the audio types registered and a headless audio module over the test bank.
struct AudioWorld {
  // The module is built in the body because it needs the finished world and is owned by it; the
  // audio member is just a way back to it. The world gets the scene file functions so that a test
  // can load scene text.
  AudioWorld() : world(store, sb::sceneFiles()) {
    sb::registerAudioTypes(world.registry());
    audio = &world.addModule(
        std::make_unique<sb::AudioModule>(world, sb::AudioOutput::Headless, testBank()));
    world.log().setEcho(false);
  }
  // Adds a new object on each call, so one test can hold several independent sources although they
  // share the name "Speaker". The returned reference belongs to that object and must not be used
  // once the object is destroyed.
  sb::AudioSource& source(const char* clip, bool loop = false) {
    sb::Object& o = world.createObject("Speaker");
    auto* s = o.addComponent<sb::AudioSource>();
    s->setClip(audio->bank().find(clip));
    s->setLoop(loop);
    return *s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  // The cast is unchecked: it relies on the constructor having asked for Headless output. With a
  // device backend it would be undefined behaviour.
  sb::NullAudioBackend& null() { return static_cast<sb::NullAudioBackend&>(audio->backend()); }

  // Must stay declared before the world, which is constructed from it; members are built in this
  // order and destroyed in reverse, so the store outlives the world.
  sb::MemoryStore store;
  sb::World world;
  sb::AudioModule* audio = nullptr;
};

TEST(AudioSource, PlaysForTheClipsLengthInRealTime) {
  // The last playing frame is length / pitch * 60 - 1. For "blip" at half pitch, 0.2 / 0.5 = 0.4 s
  // is 24 frames, so it still plays after 23 and is over after 24. Time scale has no place in the
  // sum.
  struct Case {
    const char* what;
    const char* clip;
    float pitch;
    float timeScale;
    int lastPlayingFrame;  // the sound is over one frame later
  } cases[] = {
      {"1 s clip", "beep", 1.0f, 1.0f, 59},
      {"0.2 s clip", "blip", 1.0f, 1.0f, 11},
      {"twice as fast", "beep", 2.0f, 1.0f, 29},
      {"half speed", "blip", 0.5f, 1.0f, 23},
      {"game paused: sound goes on", "beep", 1.0f, 0.0f, 59},
      {"slow motion: sound is not slowed", "beep", 1.0f, 0.25f, 59},
  };
  for (const Case& c : cases) {
    AudioWorld t;
    t.world.setTimeScale(c.timeScale);
    sb::AudioSource& s = t.source(c.clip);
    s.setPitch(c.pitch);
    EXPECT_FALSE(s.isPlaying()) << c.what;
    s.play();
    // Playing is reported as soon as play() returns, before a frame has run.
    EXPECT_TRUE(s.isPlaying()) << c.what;
    t.frames(c.lastPlayingFrame);
    EXPECT_TRUE(s.isPlaying()) << c.what;
    t.frames(1);
    EXPECT_FALSE(s.isPlaying()) << c.what;
    // The backend must let go of the finished sound too, not just the source report that it is
    // over.
    EXPECT_EQ(t.null().playingCount(), 0u) << c.what;
  }
}

TEST(AudioSource, LoopPlaysUntilStopped) {
  AudioWorld t;
  sb::AudioSource& s = t.source("blip", true);
  s.play();
  t.frames(600);  // forty times the clip's length
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  // A further frame shows that the loop does not start the sound again after stop().
  t.frames(1);
  EXPECT_FALSE(s.isPlaying());

  // Turning the loop off lets the current pass finish.
  s.play();
  // At 60 frames a second one pass is 12 frames, so frame 20 lies 8 frames into the second pass
  // when the loop is turned off.
  t.frames(20);
  s.setLoop(false);
  t.frames(3);  // 23 frames: the second pass ends at 0.4 s, after frame 24
  EXPECT_TRUE(s.isPlaying());
  t.frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, DisabledOrInactiveSourceDoesNotStart) {
  AudioWorld t;
  sb::AudioSource& disabled = t.source("beep");
  // Three separate reasons keep play() from starting: a disabled component, an inactive object and
  // a null clip. Each gets its own source so that one cannot hide another.
  disabled.setEnabled(false);
  disabled.play();
  t.frames(1);
  EXPECT_FALSE(disabled.isPlaying());

  sb::AudioSource& hidden = t.source("beep");
  hidden.object().setActive(false);
  hidden.play();
  EXPECT_FALSE(hidden.isPlaying());

  sb::AudioSource& noClip = t.source("beep");
  noClip.setClip(nullptr);
  noClip.play();
  EXPECT_FALSE(noClip.isPlaying());
  // Asking the backend as well shows that no sound was started behind a source that merely reports
  // silence.
  EXPECT_EQ(t.null().playingCount(), 0u);

  // Enabled again, it plays when asked (not by itself: playOnAwake is off).
  disabled.setEnabled(true);
  EXPECT_FALSE(disabled.isPlaying());
  disabled.play();
  EXPECT_TRUE(disabled.isPlaying());
}

TEST(AudioSource, DisablingDeactivatingOrDestroyingStopsIt) {
  AudioWorld t;
  sb::AudioSource& a = t.source("beep", true);
  sb::AudioSource& b = t.source("beep", true);
  sb::AudioSource& c = t.source("beep", true);
  a.play();
  b.play();
  c.play();
  t.frames(2);
  EXPECT_EQ(t.null().playingCount(), 3u);
  // Disabling the component and deactivating its object both take effect at once; no frame runs
  // before the checks.
  a.setEnabled(false);
  EXPECT_FALSE(a.isPlaying());
  b.object().setActive(false);
  EXPECT_FALSE(b.isPlaying());
  EXPECT_TRUE(c.isPlaying());
  // After this call c must not be read again, so its end is checked through the backend's count
  // after a frame. A count of zero also confirms that a and b gave up their sounds.
  t.world.destroy(c.object());
  t.frames(1);
  EXPECT_EQ(t.null().playingCount(), 0u);
  // Back on, nothing resumes by itself.
  a.setEnabled(true);
  b.object().setActive(true);
  t.frames(1);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
}

TEST(AudioSource, PlayRestartsAndANewClipStopsTheOld) {
  AudioWorld t;
  sb::AudioSource& s = t.source("beep");
  s.play();
  t.frames(30);
  s.play();  // from the beginning again: a full second from here
  // Without the restart the sound would have ended 30 frames after the second play(). Still
  // playing after 59 proves that the timeline went back to zero.
  t.frames(59);
  EXPECT_TRUE(s.isPlaying());
  t.frames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(t.null().playingCount(), 0u);  // the first playing did not linger

  s.play();
  s.setClip(s.clip());  // the same clip: keeps playing
  EXPECT_TRUE(s.isPlaying());
  // A different clip stops the sound but does not start the new one; that takes another play().
  s.setClip(t.audio->bank().find("blip"));
  EXPECT_FALSE(s.isPlaying());
  s.play();
  // Fifteen frames are enough for "blip" (12 frames) but not for "beep" (60), so silence here
  // shows which clip was used.
  t.frames(15);
  EXPECT_FALSE(s.isPlaying());  // the new, shorter clip played
}

TEST(AudioSource, PlayAndStopOperationsByName) {
  AudioWorld t;
  sb::AudioSource& s = t.source("beep", true);
  const sb::TypeInfo* type = t.world.registry().find("AudioSource");
  // The lookups are asserted because the calls below dereference their results. Both operations
  // are called with an empty Value, as they need no argument.
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->op("Play"), nullptr);
  ASSERT_NE(type->op("Stop"), nullptr);
  type->op("Play")->call(s, sb::Value{});
  EXPECT_TRUE(s.isPlaying());
  type->op("Stop")->call(s, sb::Value{});
  EXPECT_FALSE(s.isPlaying());

  // A timed call, as scenes and game code arm them.
  s.invoke("Play", 0.5f);
  // Half a second is 30 frames. The checks at 29 and 31 leave a frame on either side, so rounding
  // in the summed frame times cannot upset them.
  t.frames(29);
  EXPECT_FALSE(s.isPlaying());
  t.frames(2);
  EXPECT_TRUE(s.isPlaying());
}

TEST(AudioSource, SceneFilesNameClipsFromTheBank) {
  AudioWorld t;
  std::string errors;
  ASSERT_TRUE(t.world.loadSceneText(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "beep", "loop": true,
                                        "volume": 0.5, "playOnAwake": true}]},
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "blip"}]},
      {"name": "Silent", "components": [{"type": "AudioSource", "clip": null}]}]})",
                                    "MainMenu.json", &errors))
      << errors;
  auto* music = t.world.findObject("Music")->getComponent<sb::AudioSource>();
  auto* horn = t.world.findObject("Horn")->getComponent<sb::AudioSource>();
  ASSERT_NE(music->clip(), nullptr);
  EXPECT_EQ(music->clip()->name(), "beep");
  // The same pointer, not just the same name: the scene's source refers to the bank's own clip.
  EXPECT_EQ(music->clip(), t.audio->bank().find("beep"));
  EXPECT_TRUE(music->loop());
  EXPECT_FLOAT_EQ(music->volume(), 0.5f);
  // No frame has run since the load, so playOnAwake has already acted by the time loadSceneText
  // returns.
  EXPECT_TRUE(music->isPlaying());  // playOnAwake
  EXPECT_EQ(horn->clip(), t.audio->bank().find("blip"));
  EXPECT_FALSE(horn->isPlaying());
  EXPECT_EQ(t.world.findObject("Silent")->getComponent<sb::AudioSource>()->clip(), nullptr);

  // Cleared so that the text searched below can come from the second load alone. An unknown clip
  // name fails the load, unlike the null clip above, which is accepted as no clip.
  errors.clear();
  EXPECT_FALSE(t.world.loadSceneText(R"({"objects": [
      {"name": "Horn", "components": [{"type": "AudioSource", "clip": "hron"}]}]})",
                                     "GamePlay.json", &errors));
  EXPECT_NE(errors.find("GamePlay.json"), std::string::npos) << errors;
  EXPECT_NE(errors.find(R"(no sound clip named "hron")"), std::string::npos) << errors;
}

TEST(AudioSource, VolumeAndPitchStayInRange) {
  AudioWorld t;
  sb::AudioSource& s = t.source("beep");
  // One input goes to both setters, which clamp to different ranges: volume to 0..1 and pitch to
  // 0.1..4. So 9 becomes 1 and 4, while 0.5 passes through both unchanged.
  struct Case {
    float in, volume, pitch;
  } cases[] = {{-1.0f, 0.0f, 0.1f}, {0.5f, 0.5f, 0.5f}, {2.0f, 1.0f, 2.0f}, {9.0f, 1.0f, 4.0f}};
  for (const Case& c : cases) {
    s.setVolume(c.in);
    s.setPitch(c.in);
    EXPECT_FLOAT_EQ(s.volume(), c.volume) << c.in;
    EXPECT_FLOAT_EQ(s.pitch(), c.pitch) << c.in;
  }
}

TEST(AudioSource, WithoutAnAudioModuleNothingPlaysAndTheLogSaysWhy) {
  sb::MemoryStore store;
  sb::World world(store);
  world.log().setEcho(false);
  sb::registerAudioTypes(world.registry());
  // With no module there is no bank in the world, so the clip comes from a separate one. The
  // source then has a clip, and the absent module is what keeps it silent.
  auto bank = testBank();
  auto* s = world.createObject("Speaker").addComponent<sb::AudioSource>();
  s->setClip(bank->find("beep"));
  s->play();
  // The second call must not add a second log line; the size check below relies on that.
  s->play();
  EXPECT_FALSE(s->isPlaying());
  const auto lines = world.log().recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"(AudioSource on "Speaker": the world has no AudioModule; nothing plays)");
}

TEST(AudioModule, FallsBackToSilenceWhenThereIsNoDevice) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  sb::MemoryStore store;
  sb::World world(store);
  world.log().setEcho(false);
  sb::registerAudioTypes(world.registry());
  // The driver name is set just around this construction, so the module meets it when opening its
  // output and later tests do not inherit it.
  auto& audio = world.addModule(
      std::make_unique<sb::AudioModule>(world, sb::AudioOutput::Device, testBank()));
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(audio.onDevice());
  EXPECT_STREQ(audio.backend().name(), "null");
  const auto lines = world.log().recent();
  ASSERT_EQ(lines.size(), 1u);
  // Calling rfind with position 0 tests for a prefix. The reason inside the brackets is left open.
  EXPECT_EQ(lines[0].rfind("audio: no audio device (", 0), 0u) << lines[0];
  // The game does not notice: sources still keep their timeline.
  auto* s = world.createObject("Speaker").addComponent<sb::AudioSource>();
  s->setClip(audio.bank().find("blip"));
  s->play();
  EXPECT_TRUE(s->isPlaying());
  // The world's own clip lookup reaches the module's bank even after the fall-back.
  EXPECT_EQ(world.findClip("blip"), audio.bank().find("blip"));
}

TEST(AudioModule, LoadsTheBankFromTheAssetsFolderAndLogsFaults) {
  sb::MemoryStore store;
  sb::World world(store);
  world.log().setEcho(false);
  world.setAssetsDir(sbtest::assetsDir());
  // No bank is passed, so the module reads the "sounds" folder under the assets folder. That
  // folder must be set on the world before the module is added.
  auto& audio =
      world.addModule(std::make_unique<sb::AudioModule>(world, sb::AudioOutput::Headless));
  EXPECT_NE(world.findClip("horn"), nullptr);
  EXPECT_NE(world.findClip("GamePlayBG"), nullptr);
  EXPECT_EQ(world.findClip("horn"), audio.bank().find("horn"));
  // An empty log means that the whole folder was read without a reported fault.
  EXPECT_TRUE(world.log().recent().empty());

  sb::World bare(store);
  bare.log().setEcho(false);
  bare.setAssetsDir("/nonexistent");
  // A missing folder is not fatal: the module is still added, one line is logged and clip lookups
  // give null.
  bare.addModule(std::make_unique<sb::AudioModule>(bare, sb::AudioOutput::Headless));
  const auto lines = bare.log().recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "/nonexistent/sounds: no such directory of sound recipes");
  EXPECT_EQ(bare.findClip("horn"), nullptr);
}

}  // namespace
