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
  sb::App app(std::move(*options), game::hooks());
  return app.run();
}
