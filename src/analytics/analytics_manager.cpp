/*
 * Keeps a level counter in the stored data and mirrors it in a label: start loads and shows it,
 * while nextLevel raises, saves and shows it before handing the new number to GA_Manager.
 */
#include "analytics/analytics_manager.h"

#include <string>

#include "analytics/ga_manager.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/stored_keys.h"

namespace game {

void analyticsManager::start() {
  lvl = world().store().getInt(stored::kAnalyticsLevel);
  showLevel();
}

void analyticsManager::nextLevel() {
  // Counts from the stored value rather than lvl, so a stored 4 becomes 5 even if lvl is stale;
  // the raise is kept when nothing can report it.
  lvl = world().store().getInt(stored::kAnalyticsLevel) + 1;
  world().store().setInt(stored::kAnalyticsLevel, lvl);
  showLevel();
  if (!GA_Manager::instance) {
    // "MainMenu" holds the analytics component; a scene started on its own has none.
    world().log().write("analyticsManager: no GA_Manager in this run; Level: " +
                        std::to_string(lvl) + " not reported");
    return;
  }
  GA_Manager::instance->OnLevelComplete(lvl);
}

void analyticsManager::showLevel() {
  if (sb::Text* label = currentLevel.get()) label->text = "Level: " + std::to_string(lvl);
}

void analyticsManager::describe(sb::TypeBuilder<analyticsManager>& t) {
  t.field("currentLevel", &analyticsManager::currentLevel);
  t.field("lvl", &analyticsManager::lvl);
  t.op("nextLevel", &analyticsManager::nextLevel);
}

}  // namespace game
