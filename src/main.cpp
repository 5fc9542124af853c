// switchback: registers the game's components and scenario words, then starts the engine.

#include <iostream>
#include <memory>

#include "game.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = sb::parseCommandLine(argc, argv, error);
  if (!options) {
    std::cerr << "switchback: " << error << "\n";
    return 2;
  }
  auto app = std::make_unique<sb::App>(std::move(*options), game::hooks());
  const int status = app->run();
  // In the browser the page's frames go on after main returns: the app stays for them.
  if (app->framesRunOn()) app.release();
  return status;
}
