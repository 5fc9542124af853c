/*
 * Answers the exit prompt: yes asks the app module to quit and does nothing if the world has none,
 * no hides the object this component sits on.
 */
#include "menus/exit.h"

#include "menus/menu_helpers.h"
#include "platform/app/app_requests.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

namespace game {

void Exit::ExitYesButton() {
  if (auto* app = world().module<sb::AppRequests>()) app->quit();
}

void Exit::ExitNoButton() {
  click(buttonSound);
  object().setActive(false);
}

void Exit::describe(sb::TypeBuilder<Exit>& t) {
  t.field("buttonSound", &Exit::buttonSound);
  t.op("ExitYesButton", &Exit::ExitYesButton);
  t.op("ExitNoButton", &Exit::ExitNoButton);
}

}  // namespace game
