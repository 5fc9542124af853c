// --autoplay: the autopilot plays the whole campaign.

#include <iostream>

#include "game.h"
#include "platform/app/app.h"

namespace game {

int runAutoplay(sb::App& app) {
  (void)app;
  std::cerr << "switchback: the autopilot is not in this build yet\n";
  return 1;
}

}  // namespace game
