/*
 * Runs the forest level grid: start() makes sure a level is unlocked and opens the grid, and a
 * pick travels to later scenes through the store. The buttons reach its methods by the names
 * registered in describe().
 */
#include "menus/forest_level_selection.h"

#include "menus/level_grid.h"
#include "menus/menu_helpers.h"
#include "platform/core/world.h"
#include "state/build_list.h"
#include "state/stored_keys.h"

namespace game {

namespace {
constexpr size_t kLockChild = 1;  // the lock marker of a forest level object
}  // namespace

void ForestLevelSelection::start() {
  sb::Store& store = world().store();
  // Comes before setLevels(), which reads the same count: with 0 stored, no level would open.
  if (store.getInt(stored::kUnlockedForestLevel) == 0)
    store.setInt(stored::kUnlockedForestLevel, 1);
  setLevels();
}

void ForestLevelSelection::setLevels() {
  openLevels(world().store(), stored::kUnlockedForestLevel, levels, kLockChild);
}

void ForestLevelSelection::LoadLevel(int32_t levelNumber) {
  world().store().setInt(stored::kForestLevel, levelNumber);
  setActive(loading, true);
  Next();
}

void ForestLevelSelection::Next() {
  // The wait leaves the loading overlay from LoadLevel() on screen for 2 s before the scene
  // changes.
  startRoutine(2.0f, [this] { world().loadScene(scene::kNames[scene::kTrainSelection]); });
}

void ForestLevelSelection::BackButton() {
  // GameOver::start() settles the forest level while this flag is 1, so leaving the grid clears
  // it.
  world().store().setInt(stored::kForestMode, 0);
  object().setActive(false);
  setActive(modeSelectionPanel, true);
}

void ForestLevelSelection::describe(sb::TypeBuilder<ForestLevelSelection>& t) {
  t.field("modeSelectionPanel", &ForestLevelSelection::modeSelectionPanel);
  t.field("loading", &ForestLevelSelection::loading);
  t.field("levels", &ForestLevelSelection::levels);
  t.op("setLevels", &ForestLevelSelection::setLevels);
  t.op("LoadLevel", &ForestLevelSelection::LoadLevel);
  t.op("Next", &ForestLevelSelection::Next);
  t.op("BackButton", &ForestLevelSelection::BackButton);
}

}  // namespace game
