// The browser's side of the SDL audio backend: SDL_mixer is linked into the page's code, and with
// no threads SDL's audio is shut down where it failed (no device-watching thread to wait for).

#include <SDL.h>

#include "platform/audio/audio_platform.h"

namespace sb::audio_platform {

const MixerApi& mixer() {
  static const MixerApi linked = {Mix_OpenAudioDevice,
                                  Mix_QuerySpec,
                                  Mix_CloseAudio,
                                  Mix_AllocateChannels,
                                  Mix_QuickLoad_RAW,
                                  Mix_FreeChunk,
                                  Mix_HaltChannel,
                                  Mix_RegisterEffect,
                                  Mix_Volume,
                                  Mix_PlayChannelTimed,
                                  true};
  return linked;
}

const char* mixerMissing() {
  return "SDL_mixer is not in this build";
}

void quitAudioSoon() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void waitForAudioQuit() {}

}  // namespace sb::audio_platform
