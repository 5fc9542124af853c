// The desktop's side of App: a plain frame loop; the save file is lasting once SQLite has
// committed; links are recorded (AppRequests::lastOpenedUrl) and leave the game nowhere.

#include "platform/app/app_platform.h"

#include <malloc.h>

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

void prepareProcess() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

void openLinksWith(AppRequests&) {}

}  // namespace sb::app_platform
