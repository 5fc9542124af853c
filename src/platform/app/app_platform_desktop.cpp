// The desktop's side of App: a plain frame loop; the save file is lasting once SQLite has
// committed; links open in the system's browser (SDL_OpenURL, which runs xdg-open on Linux with
// the address as its one argument, never through a shell).

#include "platform/app/app_platform.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

namespace sb::app_platform {

std::optional<int> runFrames(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

std::unique_ptr<Store> lasting(std::unique_ptr<Store> store) {
  return store;
}

void openLinksWith(World& world) {
  world.setUrlOpener([&world](const std::string& url) {
    // The world lets only plain http and https addresses through to here.
    if (SDL_OpenURL(url.c_str()) == 0)
      world.log().write("link opened in the browser: " + url);
    else
      world.log().write("link not opened (" + std::string(SDL_GetError()) + "): " + url);
  });
}

float minTouchTarget() {
  return 0.0f;
}

}  // namespace sb::app_platform
