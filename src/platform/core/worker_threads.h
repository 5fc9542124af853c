#pragma once
// Whether this build may start worker threads. The browser build runs single-threaded (any static
// host can serve it: no SharedArrayBuffer, no cross-origin isolation), so the engine's background
// work (prefab read-ahead, sound synthesis) runs on the main thread there, spread over frames.

namespace sb {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace sb
