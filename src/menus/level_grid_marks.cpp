/*
 * Fills the star labels and done marks of one grid from the store in a single pass, where list
 * index i stands for level i + 1. The lists may differ in length or hold empty references.
 */
#include "menus/level_grid_marks.h"

#include <algorithm>
#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "state/level_outcome.h"
#include "state/stored_keys.h"

namespace game {

void LevelGridMarks::start() {
  const sb::Store& store = world().store();
  const int32_t unlocked =
      store.getInt(city ? stored::kUnlockedCityLevel : stored::kUnlockedForestLevel);
  const size_t levels = std::max(stars.size(), doneMarks.size());
  for (size_t i = 0; i < levels; ++i) {
    const int32_t level = static_cast<int32_t>(i) + 1;
    const int32_t best = store.getInt(stored::bestStarsKey(city, level));
    if (i < stars.size())
      if (sb::Text* t = stars[i].get()) t->text = best > 0 ? outcome::starsLine(best) : "";
    // With a counter of 4 and no stored stars, levels 1 to 3 get the mark; level 4 is open but not
    // yet finished.
    if (i < doneMarks.size())
      if (sb::Object* done = doneMarks[i].get()) done->setActive(best > 0 || level < unlocked);
  }
}

void LevelGridMarks::describe(sb::TypeBuilder<LevelGridMarks>& t) {
  t.field("city", &LevelGridMarks::city);
  t.field("stars", &LevelGridMarks::stars);
  t.field("doneMarks", &LevelGridMarks::doneMarks);
}

}  // namespace game
