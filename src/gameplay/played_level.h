#pragma once
// The level being played, as the store says it and as the driving scene holds it: "CityLevel"
// when "CityMode" is 1, "ForestLevel" when "ForestMode" is 1 (the menus set one mode at a time;
// a store with both has both set up, the city's driven). Level n is entry n - 1 of GameManager's
// list of that mode, which names the level's object; that object is a prefab instance whose file
// is the level. GameManager sets levels up by this rule, and the page's downloads follow it
// (sceneNeeds).

#include <cstdint>
#include <string>
#include <vector>

namespace sb {
class Store;
class World;
}  // namespace sb

namespace game {

struct PlayedLevel {
  bool city = false;
  int32_t number = 0;  // as stored: 1 for the first level, not checked against the list

  // The stored key of the number ("CityLevel" / "ForestLevel").
  const char* key() const;
  // The name of GameManager's list of the mode's levels ("cityLevels" / "forestLevels").
  const char* list() const;
};

// The names of GameManager's two lists, as the scene files fill them in.
inline constexpr const char* kCityLevelsField = "cityLevels";
inline constexpr const char* kForestLevelsField = "forestLevels";

// The levels the store says are played, the city's first; empty when no mode is 1.
std::vector<PlayedLevel> playedLevels(const sb::Store& store);

// The files a load of `scene` reads that depend on what is played: for the driving scene, the
// prefab files (paths under the assets folder) of the played levels, found in the scene's file as
// GameManager's lists name them; nothing for any other scene, or when the file does not say.
std::vector<std::string> sceneNeeds(sb::World& world, const std::string& scene);

}  // namespace game
