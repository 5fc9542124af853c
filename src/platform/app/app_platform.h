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
class World;
}  // namespace sb

namespace sb::app_platform {

// Calls `frame` once per display frame until it returns false, then `finish`, whose status is the
// run's. The desktop loops here and returns that status. The browser cannot loop (the page would
// never draw): its animation frames call `frame`, this returns nullopt at once, and the status ends
// the page's program. The caller must then return to the page with everything the frames use kept
// alive: nothing on its stack survives (with WebAssembly's own exceptions the browser's way of
// leaving a loop that never returns runs the stack's destructors).
std::optional<int> runFrames(std::function<bool()> frame, std::function<int()> finish);

// Sleeps `seconds` between two turns of runFrames' loop, when the game owes no frame yet (a
// display without vsync returns from each frame at once). The desktop sleeps; the browser's
// animation frames never come faster than the display, and its main thread must not block:
// nothing.
void idleFor(double seconds);

// The store as this platform keeps it: the desktop's file as it is; in the browser the file lives
// on a file system kept in IndexedDB, and every commit that changed something reaches IndexedDB
// within a second (and whenever the page is hidden or closed).
std::unique_ptr<Store> lasting(std::unique_ptr<Store> store);

// Lets the world's links leave the game where the platform can: a new tab in the browser; and its
// buzzes reach a phone that vibrates (the page; the desktop has none).
void openLinksWith(AppRequests& requests);

// Lets the page around a played game have its say in `world` (null: the world is going). In the
// browser a scene whose files are still downloading (the levels come after the menu is up) loads
// once they are in, the page showing their download meanwhile; and a phone turned upright presses
// the game's pause key (Escape, as the desktop's key and a phone's back key). The desktop: nothing.
void followPage(World* world);

// Called once, after the first frame that was drawn and shown (a new scene's first frames may
// not be: see RenderModule). The browser's page then takes its loading screen down and starts
// what waits for the menu to be up. The desktop: nothing.
void firstFrameShown();

}  // namespace sb::app_platform
