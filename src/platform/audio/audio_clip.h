#pragma once
// AudioClip: one sound of the sound bank, as 16-bit signed PCM held in memory.
//
// Clips are made once at start-up by the SoundBank (synthesised from recipes) and stay put for the
// rest of the run: components and the scene loader hold plain `const AudioClip*` pointers, owned
// by the bank. Samples are interleaved when there is more than one channel (the bank makes mono).
//
// A clip can exist before its samples: the bank knows every clip's length from its recipe and
// synthesises the samples on a worker thread (or never, headless), so start-up does not wait for
// synthesis. Such a clip plays for its length all the same; the device backend
// sounds silence until ready() turns true. fill() happens once, on any thread; ready() is
// safe from any thread and, once true, samples() may be read from any thread.
//
// A clip can even exist before its length: a bank that reads its recipes later (a browser's, at
// the player's first gesture) makes its clips by name first, so that scenes can name them, and
// describe()s each once its recipe is read, on the main thread, before the clip reaches a device.
// Until then the clip has no length, and the null timeline plays it without an end.

#include <atomic>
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
        frames_(channels > 0 ? samples.size() / size_t(channels) : 0),
        samples_(std::move(samples)),
        seamlessLoop_(seamlessLoop),
        ready_(true) {}
  // A clip of `frames` frames whose samples come later, through fill().
  AudioClip(std::string name, int sampleRate, int channels, size_t frames, bool seamlessLoop)
      : name_(std::move(name)),
        sampleRate_(sampleRate),
        channels_(channels),
        frames_(frames),
        seamlessLoop_(seamlessLoop) {}
  // A clip known by its name only, until describe().
  explicit AudioClip(std::string name) : name_(std::move(name)), described_(false) {}
  AudioClip(AudioClip&& o) noexcept
      : name_(std::move(o.name_)),
        sampleRate_(o.sampleRate_),
        channels_(o.channels_),
        frames_(o.frames_),
        samples_(std::move(o.samples_)),
        seamlessLoop_(o.seamlessLoop_),
        described_(o.described_),
        ready_(o.ready_.load()) {}
  AudioClip& operator=(AudioClip&&) = delete;

  // The sound-bank name that scene files use ("horn", "MainMenuBG").
  const std::string& name() const { return name_; }
  // Frames per second.
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Interleaved samples, channels() per frame; empty until ready().
  const std::vector<int16_t>& samples() const { return samples_; }
  // True once the samples are there.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // Hands over the synthesised samples (frames() of them per channel); once only.
  void fill(std::vector<int16_t> samples) {
    samples_ = std::move(samples);
    ready_.store(true, std::memory_order_release);
  }
  // Gives a clip made by name its rate, channels, frames and loop; once only.
  void describe(int sampleRate, int channels, size_t frames, bool seamlessLoop) {
    sampleRate_ = sampleRate;
    channels_ = channels;
    frames_ = frames;
    seamlessLoop_ = seamlessLoop;
    described_ = true;
  }
  // False for a clip made by name whose recipe is still to be read: it has no length yet.
  bool described() const { return described_; }
  // Frames, known before the samples are.
  size_t frames() const { return frames_; }
  // Length in seconds at normal pitch.
  double length() const { return sampleRate_ > 0 ? double(frames()) / double(sampleRate_) : 0.0; }
  // True when the clip was made to loop: its last frame runs on into its first without a click.
  bool seamlessLoop() const { return seamlessLoop_; }

 private:
  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  size_t frames_ = 0;
  std::vector<int16_t> samples_;
  bool seamlessLoop_ = false;
  bool described_ = true;
  std::atomic<bool> ready_{false};
};

}  // namespace sb
