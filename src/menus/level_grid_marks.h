#pragma once
// LevelGridMarks: on a level grid, the marks of each level button: the best stars earned on that
// level ("★★☆", stored::bestStarsKey) and a done mark on every level completed (best stars, or a
// level below the grid's unlock counter, completed before stars were kept). Filled once when the
// grid first opens; the grid's own opening of levels is the level selection's. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Text;
}  // namespace sb

namespace game {

class LevelGridMarks : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LevelGridMarks";
  static void describe(sb::TypeBuilder<LevelGridMarks>& t);

  bool city = true;                            // the city grid, else the forest grid
  std::vector<sb::Ref<sb::Text>> stars;        // level 1 first
  std::vector<sb::Ref<sb::Object>> doneMarks;  // level 1 first; inactive as built

  void start() override;
};

}  // namespace game
