#pragma once
// The game's side of start-up: each folder of the game registers its component types and adds its
// scenario words. main.cpp hands these to the engine as GameHooks.

#include "platform/app/game_hooks.h"

namespace sb {
class App;
class Registry;
class ScenarioRunner;
}  // namespace sb

namespace game {

void registerStateTypes(sb::Registry& registry);      // src/state
void registerGameplayTypes(sb::Registry& registry);   // src/gameplay
void registerMenuTypes(sb::Registry& registry);       // src/menus
void registerAdsTypes(sb::Registry& registry);        // src/ads
void registerAnalyticsTypes(sb::Registry& registry);  // src/analytics

// Scenario words of the game (src/autoplay): speed, music, url, banner, shown, event, autopilot...
void addGameplayWords(sb::ScenarioRunner& runner, sb::App& app);
void addMenuWords(sb::ScenarioRunner& runner, sb::App& app);
void addAdsWords(sb::ScenarioRunner& runner, sb::App& app);
// --autoplay: the whole campaign from a fresh install; returns the exit status.
int runAutoplay(sb::App& app);

// Everything above, as the engine takes it: the game's composition root (src/hooks.cpp).
sb::GameHooks hooks();

}  // namespace game
