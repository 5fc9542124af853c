/*
 * Hands the authored address to the app-requests module on a click; without that module the click
 * does nothing.
 */
#include "menus/url_button.h"

#include "platform/app/app_requests.h"
#include "platform/core/world.h"

namespace game {

void URLButton::Click() {
  if (auto* app = world().module<sb::AppRequests>()) app->openUrl(url);
}

void URLButton::describe(sb::TypeBuilder<URLButton>& t) {
  t.field("url", &URLButton::url);
  t.op("Click", &URLButton::Click);
}

}  // namespace game
