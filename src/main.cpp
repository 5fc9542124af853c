// switchback: registers the game's components and scenario words, then starts the engine.

#include <iostream>

#include "game.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = sb::parseCommandLine(argc, argv, error);
  if (!options) {
    std::cerr << "switchback: " << error << "\n";
    return 2;
  }
  sb::GameHooks hooks;
  hooks.registerTypes = [](sb::Registry& registry) {
    game::registerStateTypes(registry);
    game::registerGameplayTypes(registry);
    game::registerMenuTypes(registry);
    game::registerAdsTypes(registry);
  };
  hooks.registerScenario = [](sb::ScenarioRunner& runner, sb::App& app) {
    game::addGameplayWords(runner, app);
    game::addMenuWords(runner, app);
    game::addAdsWords(runner, app);
  };
  hooks.autoplay = game::runAutoplay;
  sb::App app(std::move(*options), std::move(hooks));
  return app.run();
}
