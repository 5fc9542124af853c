#pragma once
// AudioSource: plays one clip from an object (the horn, the running noise, a button's click, the
// background music).
//
// A disabled source (or one on an inactive object) does not start; disabling a playing source,
// deactivating its object or destroying it stops it. play() on a playing source starts it again
// from the beginning: callers that must not restart it check isPlaying() first. Sound plays in
// real time, whatever the time scale. The sound goes through the world's AudioModule; without
// one nothing plays (logged once per source).

#include "platform/audio/audio_backend.h"
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {

class AudioClip;

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  static void describe(TypeBuilder<AudioSource>& t);

  // Starts the clip from its beginning (restarting it if playing). Does nothing without a clip
  // or while the source is disabled or its object inactive.
  void play();
  // Stops at once; nothing happens if it is not playing.
  void stop();
  // True while the clip sounds: for its length after play(), until stop() when looping.
  bool isPlaying() const;

  const AudioClip* clip() const { return clip_; }
  // Sets the clip played from now on; a different clip stops what is playing.
  void setClip(const AudioClip* clip);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  float volume() const { return volume_; }
  // 0 (silent) to 1 (as synthesised); kept within them.
  void setVolume(float volume);
  float pitch() const { return pitch_; }
  // Playback rate: 1 as made, 2 an octave up and twice as fast; kept within 0.1 to 4.
  void setPitch(float pitch);

  // Starts playing whenever the source becomes enabled and active (first at wake-up).
  bool playOnAwake = false;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  AudioBackend* backend();

  const AudioClip* clip_ = nullptr;  // owned by the sound bank
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  VoiceId voice_;
  AudioBackend* backend_ = nullptr;  // the module's, found on first use
  bool warned_ = false;
};

}  // namespace sb
