// --autoplay: the autopilot plays the whole campaign.

#include <iostream>

#include "campaign.h"
#include "game.h"
#include "platform/app/app.h"

namespace game {

int runAutoplay(sb::App& app) {
  app.world().log().setEcho(false);
  Campaign campaign(app, std::cout, std::cerr);
  return campaign.run();
}

}  // namespace game
