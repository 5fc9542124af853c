/*
 * Walks a grid's level list from the front and unlocks entries until the list, the cap of ten or
 * the stored counter ends it; nothing here locks a level again.
 */
#include "menus/level_grid.h"

#include "platform/core/object.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"

namespace game {

namespace {

void openLevel(sb::Object& level, size_t lockChild) {
  if (auto* button = level.getComponent<sb::Button>()) button->setEnabled(true);
  if (sb::Object* lock = level.child(lockChild)) lock->setActive(false);
}

}  // namespace

void openLevels(const sb::Store& store, std::string_view unlockKey,
                const std::vector<sb::Ref<sb::Object>>& levels, size_t lockChild) {
  if (store.getInt(unlockKey) < 1) return;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i]) openLevel(*levels[i], lockChild);
    if (i + 1 == kLevelsPerMode) return;  // a counter of 11 still opens ten levels
    // With a counter of 3, i = 2 gives 3 >= 3, so the walk ends after the third level.
    if (static_cast<int64_t>(i) + 1 >= store.getInt(unlockKey)) return;
  }
}

}  // namespace game
