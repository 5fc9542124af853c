#pragma once
// AudioModule: the engine's audio service. Owns the sound bank and the playback backend, gives
// the world its clip resolver (scene files name clips by bank name), and moves the backend on
// once per frame, at frame step 9, by the unscaled frame time.
//
// The backend is chosen once, here: the audio device through SDL_mixer, or the null backend for
// headless runs. The device opens as soon as the platform allows it: at once on the desktop, at
// the player's first gesture in the browser; until then its sounds keep the null timeline and
// carry on on the device once it is open (HandoverAudioBackend). When the device cannot be
// opened the module stays on the null timeline and says so in one log line; nothing else changes
// for the game.

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/audio/handover_audio_backend.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/module.h"

namespace sb {

class World;
class Log;

enum class AudioOutput {
  Device,    // the audio device, else the null backend
  Headless,  // the null backend: no device is opened
};

class AudioModule final : public Module {
 public:
  // Reads the bank from <world.assetsDir()>/sounds (faults logged, one line each) and opens the
  // output. The clips' samples are synthesised on a worker thread for the device and never
  // headless, where the null backend's timeline needs only their lengths (start-up would
  // otherwise wait for synthesis). For a device the platform does not open yet, the
  // recipes are read when it opens: until then the clips are known by name. `world` must
  // outlive the module (it does when the module is added to it).
  AudioModule(World& world, AudioOutput output);
  // With a bank made elsewhere (tests, tools).
  AudioModule(World& world, AudioOutput output, std::unique_ptr<SoundBank> bank);
  ~AudioModule() override;

  // Reads every recipe in `dir`; each fault becomes one log line and its clip is left out.
  static std::unique_ptr<SoundBank> loadBank(const std::string& dir, Log& log,
                                             Synthesis when = Synthesis::Now);

  const SoundBank& bank() const { return *bank_; }
  AudioBackend& backend() { return *backend_; }
  // True when sound reaches the audio device.
  bool onDevice() const { return onDevice_; }

  void present(World& world, float realDt) override;

 private:
  // Opens the device once the platform allows it; tried once.
  void openDeviceWhenAllowed();

  World& world_;
  std::unique_ptr<SoundBank> bank_;
  // Declared after the bank, so destroyed before it: the device reads the bank's samples until
  // it is closed.
  std::unique_ptr<AudioBackend> backend_;
  HandoverAudioBackend* handover_ = nullptr;  // backend_, when sound is for the device
  bool devicePending_ = false;                // the device is still to be tried
  bool onDevice_ = false;
};

}  // namespace sb
