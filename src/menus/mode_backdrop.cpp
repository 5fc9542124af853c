/*
 * Picks one of two backdrops from the stored city flag in awake(), giving them opposite active
 * flags.
 */
#include "menus/mode_backdrop.h"

#include "menus/menu_helpers.h"
#include "platform/core/world.h"
#include "state/stored_keys.h"

namespace game {

void ModeBackdrop::awake() {
  // Any value other than 1, including a never written 0, selects the forest.
  const bool inCity = world().store().getInt(stored::kCityMode) == 1;
  setActive(city, inCity);
  setActive(forest, !inCity);
}

void ModeBackdrop::describe(sb::TypeBuilder<ModeBackdrop>& t) {
  t.field("city", &ModeBackdrop::city);
  t.field("forest", &ModeBackdrop::forest);
}

}  // namespace game
