#pragma once
// ForestLevelSelection: the forest mode's grid of ten levels, a panel of the "Selection" scene.
// Opens the unlocked levels, stores the one picked in "ForestLevel" and loads "TrainSelection"
// 2 s later. It plays no click, makes no ad request and shows no money.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
}  // namespace sb

namespace game {

class ForestLevelSelection : public sb::Component {
 public:
  static constexpr const char* kTypeName = "ForestLevelSelection";
  static void describe(sb::TypeBuilder<ForestLevelSelection>& t);

  sb::Ref<sb::Object> modeSelectionPanel;
  sb::Ref<sb::Object> loading;  // inactive as built
  // The ten level objects, level 1 first; each with a disabled Button and its lock as child 1.
  std::vector<sb::Ref<sb::Object>> levels;

  // Runs the first time the grid panel is active in the loaded scene.
  void start() override;

  // Opens the first min("UnlockedForestLevel", 10) levels.
  void setLevels();
  // Level button k (1 to 10): stores it, overlay, "TrainSelection" 2 s later.
  void LoadLevel(int32_t levelNumber);
  // Waits 2 s, then loads "TrainSelection".
  void Next();
  void BackButton();
};

}  // namespace game
