#pragma once
// AudioClip: one sound of the sound bank, as 16-bit signed PCM held in memory.
//
// Clips are made once at start-up by the SoundBank (synthesised from recipes) and stay put for the
// rest of the run: components and the scene loader hold plain `const AudioClip*` pointers, owned
// by the bank. Samples are interleaved when there is more than one channel (the bank makes mono).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sb {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples,
            bool seamlessLoop)
      : name_(std::move(name)),
        sampleRate_(sampleRate),
        channels_(channels),
        samples_(std::move(samples)),
        seamlessLoop_(seamlessLoop) {}

  // The sound-bank name that scene files use ("horn", "MainMenuBG").
  const std::string& name() const { return name_; }
  // Frames per second.
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Interleaved samples, channels() per frame.
  const std::vector<int16_t>& samples() const { return samples_; }
  size_t frames() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
  // Length in seconds at normal pitch.
  double length() const { return sampleRate_ > 0 ? double(frames()) / double(sampleRate_) : 0.0; }
  // True when the clip was made to loop: its last frame runs on into its first without a click.
  bool seamlessLoop() const { return seamlessLoop_; }

 private:
  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<int16_t> samples_;
  bool seamlessLoop_ = false;
};

}  // namespace sb
