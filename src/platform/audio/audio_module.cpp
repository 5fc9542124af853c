// AudioModule; see audio_module.h.

#include "platform/audio/audio_module.h"

#include "platform/audio/audio_platform.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/world.h"

namespace sb {

namespace {

void logAll(Log& log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) log.write(line);
}

// The module's bank from the assets. For a device that the platform does not open yet, the
// clips are made by name only (scenes name them) and their recipes read when it opens: nothing
// of a clip but its name is needed before then.
std::unique_ptr<SoundBank> bankFor(World& world, AudioOutput output) {
  const std::string dir = world.assetsDir() + "/sounds";
  if (output == AudioOutput::Headless)
    return AudioModule::loadBank(dir, world.log(), Synthesis::Never);
  if (audio_platform::deviceAllowed())
    return AudioModule::loadBank(dir, world.log(), Synthesis::Background);
  auto bank = std::make_unique<SoundBank>();
  std::vector<std::string> errors;
  bank->listDirectory(dir, errors);
  logAll(world.log(), errors);
  return bank;
}

}  // namespace

AudioModule::AudioModule(World& world, AudioOutput output)
    : AudioModule(world, output, bankFor(world, output)) {}

AudioModule::AudioModule(World& world, AudioOutput output, std::unique_ptr<SoundBank> bank)
    : world_(world), bank_(bank ? std::move(bank) : std::make_unique<SoundBank>()) {
  if (output == AudioOutput::Device) {
    auto handover = std::make_unique<HandoverAudioBackend>();
    handover_ = handover.get();
    backend_ = std::move(handover);
    devicePending_ = true;
    openDeviceWhenAllowed();
  } else {
    backend_ = std::make_unique<NullAudioBackend>();
  }
  const SoundBank* b = bank_.get();
  world_.setClipResolver([b](std::string_view name) { return b->find(name); });
}

void AudioModule::openDeviceWhenAllowed() {
  if (!devicePending_ || !audio_platform::deviceAllowed()) return;
  devicePending_ = false;
  if (bank_->hasUnread()) {
    std::vector<std::string> errors;
    bank_->readListed(errors, Synthesis::Background);
    logAll(world_.log(), errors);
  }
  std::string error;
  if (auto device = SdlAudioBackend::open(error)) {
    handover_->handOver(std::move(device));
    onDevice_ = true;
  } else {
    world_.log().write("audio: no audio device (" + error + "); playing silently");
  }
}

AudioModule::~AudioModule() {
  // Order matters: the world first loses its pointer to the bank, then the backend closes while
  // the samples still exist, and only then is any closing still running waited for.
  world_.setClipResolver(nullptr);
  backend_.reset();
  SdlAudioBackend::waitForClosing();
}

std::unique_ptr<SoundBank> AudioModule::loadBank(const std::string& dir, Log& log, Synthesis when) {
  auto bank = std::make_unique<SoundBank>();
  std::vector<std::string> errors;
  bank->loadDirectory(dir, errors, when);
  logAll(log, errors);
  return bank;
}

void AudioModule::present(World& world, float realDt) {
  openDeviceWhenAllowed();
  // Nothing is heard before the output is (a browser's before the first gesture): the clips'
  // samples wait with it, each still sounding silence until it is made. Nor does a clip hold up
  // the first frame, the picture a start waits for.
  if (world.frameCount() > 1 && !devicePending_ && (!onDevice_ || audio_platform::outputHeard()))
    bank_->synthesizeSlice();
  backend_->update(realDt);
}

}  // namespace sb
