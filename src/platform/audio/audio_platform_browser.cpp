// The browser's side of the SDL audio backend: SDL_mixer is linked into the page's code, with no
// threads SDL's audio is shut down where it failed (no device-watching thread to wait for), and the
// device opens, and is heard, once the page has made its audio context and it runs (after the
// player's first gesture).

#include <SDL.h>
#include <emscripten/emscripten.h>

#include "platform/audio/audio_platform.h"

// The page makes the context at the player's first gesture (web/page.js); SDL plays into it.
EM_JS(int, sb_audio_context_made, (), {
  const sdl = Module.SDL2;
  return sdl && sdl.audioContext ? 1 : 0;
});

EM_JS(int, sb_audio_running, (), {
  const sdl = Module.SDL2;
  return sdl && sdl.audioContext && sdl.audioContext.state == "running" ? 1 : 0;
});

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

bool deviceAllowed() {
  return sb_audio_context_made() != 0;
}

bool outputHeard() {
  static bool heard = false;  // a running context may be suspended again; its clips stay made
  if (!heard) heard = sb_audio_running() != 0;
  return heard;
}

}  // namespace sb::audio_platform
