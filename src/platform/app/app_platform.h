#pragma once
// What differs between the desktop and the browser around App: how the frames are driven, how the
// save reaches lasting storage, how links leave the game. app_platform_desktop.cpp or
// app_platform_browser.cpp is built, never both.

#include <functional>
#include <memory>
#include <optional>

namespace sb {
class Store;
class AppRequests;
}  // namespace sb

namespace sb::app_platform {

// Sets the process up before any thread starts. The desktop gives the C library's allocator one
// pool for every thread: each thread that allocates (the prefab readers, one per core, and the
// HTTP and sound workers) would otherwise keep a pool of its own, whose freed memory stays with
// the process (about 7 MB of a campaign's peak); the threads allocate little, so they do not wait
// on each other for it. The browser has one thread: nothing to do.
void prepareProcess();

// Calls `frame` once per display frame until it returns false, then `finish`, whose status is the
// run's. The desktop loops here and returns that status. The browser cannot loop (the page would
// never draw): its animation frames call `frame`, this returns nullopt at once, and the status ends
// the page's program. The caller must then return to the page with everything the frames use kept
// alive: nothing on its stack survives (with WebAssembly's own exceptions the browser's way of
// leaving a loop that never returns runs the stack's destructors).
std::optional<int> runFrames(std::function<bool()> frame, std::function<int()> finish);

// The store as this platform keeps it: the desktop's file as it is; in the browser the file lives
// on a file system kept in IndexedDB, and every commit that changed something reaches IndexedDB
// within a second (and whenever the page is hidden or closed).
std::unique_ptr<Store> lasting(std::unique_ptr<Store> store);

// Lets the world's links leave the game where the platform can: a new tab in the browser.
void openLinksWith(AppRequests& requests);

}  // namespace sb::app_platform
