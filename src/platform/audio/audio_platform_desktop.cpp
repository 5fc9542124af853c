// The desktop's side of the SDL audio backend: SDL_mixer opened at run time, SDL's audio shut down
// on a thread of its own.

#include <SDL.h>

#include <mutex>
#include <thread>

#include "platform/audio/audio_platform.h"
#include "platform/core/shared_library.h"

namespace sb::audio_platform {

namespace {

// SDL_mixer is opened with the sound device, not linked: with its decoders and synthesiser it
// brings thirteen libraries of its own (2 MB resident, and their relocation before main) to every
// run, headless ones included, that never open a device.
MixerApi g_mix;

void loadMixer() {
  void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  MixerApi& m = g_mix;
  m.loaded = bindSymbol(lib, "Mix_OpenAudioDevice", m.openAudioDevice) &&
             bindSymbol(lib, "Mix_QuerySpec", m.querySpec) &&
             bindSymbol(lib, "Mix_CloseAudio", m.closeAudio) &&
             bindSymbol(lib, "Mix_AllocateChannels", m.allocateChannels) &&
             bindSymbol(lib, "Mix_QuickLoad_RAW", m.quickLoadRaw) &&
             bindSymbol(lib, "Mix_FreeChunk", m.freeChunk) &&
             bindSymbol(lib, "Mix_HaltChannel", m.haltChannel) &&
             bindSymbol(lib, "Mix_RegisterEffect", m.registerEffect) &&
             bindSymbol(lib, "Mix_Volume", m.volume) &&
             bindSymbol(lib, "Mix_PlayChannelTimed", m.playChannelTimed);
  // The library stays loaded for the rest of the run.
}

// Shutting SDL's audio down after a device failed to open joins its device-watching thread, which
// sleeps in steps of 100 ms: a machine without sound waited that long in every windowed start
// (a third of it). The shutdown runs on a thread of its own instead, waited for by the next open
// and when the audio module goes (before the window's SDL shutdown).
std::thread g_closing;

}  // namespace

const MixerApi& mixer() {
  static std::once_flag once;
  std::call_once(once, loadMixer);
  return g_mix;
}

const char* mixerMissing() {
  return "SDL_mixer (libSDL2_mixer-2.0.so.0) cannot be loaded";
}

void quitAudioSoon() {
  g_closing = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
}

void waitForAudioQuit() {
  if (g_closing.joinable()) g_closing.join();
}

bool deviceAllowed() {
  return true;
}

bool outputHeard() {
  return true;
}

}  // namespace sb::audio_platform
