/*
 * Offers the last run for watching: start() shows the button only if the watch module exists and
 * accepts the run, and a press hands over to it.
 */
#include "menus/replay_offer.h"

#include "menus/menu_helpers.h"
#include "platform/core/world.h"
#include "platform/replay/journal_watch.h"

namespace game {

void ReplayOffer::start() {
  const auto* watch = world().module<sb::JournalWatch>();
  setActive(watchButton, watch && watch->canWatchLast());
}

void ReplayOffer::WatchReplay() {
  // Without the module a press does nothing.
  if (auto* watch = world().module<sb::JournalWatch>()) watch->watchLast();
}

void ReplayOffer::describe(sb::TypeBuilder<ReplayOffer>& t) {
  t.field("watchButton", &ReplayOffer::watchButton);
  t.op("WatchReplay", &ReplayOffer::WatchReplay);
}

}  // namespace game
