// The desktop's side of App: a plain frame loop; the save file is lasting once SQLite has
// committed; links open in the system's browser (SDL_OpenURL, which runs xdg-open on Linux with
// the address as its one argument, never through a shell).

#include "platform/app/app_platform.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/app/app_requests.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

namespace sb::app_platform {

std::optional<int> runFrames(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

void idleFor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::unique_ptr<Store> lasting(std::unique_ptr<Store> store) {
  return store;
}

void openLinksWith(AppRequests& requests) {
  requests.setUrlOpener([&requests](const std::string& url) {
    // AppRequests lets only plain http and https addresses through to here.
    if (SDL_OpenURL(url.c_str()) == 0)
      requests.log().write("link opened in the browser: " + url);
    else
      requests.log().write("link not opened (" + std::string(SDL_GetError()) + "): " + url);
  });
}

void followPage(World*) {}

void firstFrameShown() {}

}  // namespace sb::app_platform
