#pragma once
// The game's build list: every scene by build index, named once. Scenes are loaded by name; the
// music player and the ad manager recognise the active scene by its build index. The engine takes
// the list through the game's hooks and launches index 0.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

namespace scene {

inline constexpr int32_t kMainMenu = 0;
inline constexpr int32_t kSelection = 1;  // the mode selection and both level grids
inline constexpr int32_t kTrainSelection = 2;
// The cut-scene and the result screen sit on either side of the gameplay scene: the music player
// keeps what plays at the cut-scene and returns to the menu clip at the result screen.
inline constexpr int32_t kCutScene = 3;
inline constexpr int32_t kGamePlay = 4;
inline constexpr int32_t kGameOver = 5;
inline constexpr int32_t kCount = 6;

// Scene names by build index.
inline constexpr std::array<const char*, kCount> kNames = [] {
  std::array<const char*, kCount> names{};
  names[kMainMenu] = "MainMenu";
  names[kSelection] = "Selection";
  names[kTrainSelection] = "TrainSelection";
  names[kCutScene] = "CutScene";
  names[kGamePlay] = "GamePlay";
  names[kGameOver] = "GameOver";
  return names;
}();

}  // namespace scene

// The build list as the engine takes it.
inline std::vector<std::string> buildList() {
  return {scene::kNames.begin(), scene::kNames.end()};
}

}  // namespace game
