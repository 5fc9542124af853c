/*
 * Clicks arrive through the named op and pass the authored address to the world.
 */
#include "menus/url_button.h"

#include "platform/core/world.h"

namespace game {

void URLButton::Click() {
  world().openUrl(url);
}

void URLButton::describe(sb::TypeBuilder<URLButton>& t) {
  t.field("url", &URLButton::url);
  t.op("Click", &URLButton::Click);
}

}  // namespace game
