#pragma once
// What differs between the desktop and the browser under SdlAudioBackend: how SDL_mixer's
// functions are reached (opened with the sound device on the desktop, linked in the browser) and
// how SDL's audio is shut down after a device failed to open (on a thread of its own on the
// desktop; the browser build has no threads), and when the device may open and can be heard.
// audio_platform_desktop.cpp or audio_platform_browser.cpp is built, never both. Backend-internal.

#include <SDL_mixer.h>

namespace sb::audio_platform {

struct MixerApi {
  decltype(&Mix_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&Mix_QuerySpec) querySpec = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_RegisterEffect) registerEffect = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
  bool loaded = false;
};

// SDL_mixer's functions, bound on the first call; `loaded` false when they cannot be had.
const MixerApi& mixer();
// Why mixer() is not loaded, for the log.
const char* mixerMissing();
// Shuts SDL's audio subsystem down after a failed open without holding the caller up.
void quitAudioSoon();
// Waits for a quitAudioSoon() still running (before the next open, and when audio goes).
void waitForAudioQuit();
// Whether the device may be opened now. The desktop's at once. The browser's once the page has
// made its audio context, at the player's first gesture: before it nothing could be heard, and
// making a context costs a phone's start a frame's worth of time.
bool deviceAllowed();
// Whether what the device plays can be heard yet. The desktop's device plays at once; the
// browser's waits for the player's first gesture (the browsers' autoplay rule), and until then
// the sound bank need not synthesise anything, which keeps that work out of the page's start.
bool outputHeard();

}  // namespace sb::audio_platform
