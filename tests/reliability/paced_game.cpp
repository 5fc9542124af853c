// sb_paced_game: switchback in its window with a witness of its pace. It is the game exactly as
// main.cpp starts it, with one engine module added as the world is built: once the window has
// shown the menu for `SB_PACE_SECONDS` seconds of wall time (4 by default), it prints the game
// seconds that passed, the wall seconds, the processor seconds the process used meanwhile and
// the game frames run, then asks the game to quit.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "game.h"
#include "platform/app/app.h"
#include "platform/app/app_requests.h"
#include "platform/core/module.h"
#include "platform/core/world.h"

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

class PaceWitness final : public sb::Module {
 public:
  explicit PaceWitness(double seconds) : seconds_(seconds) {}
  void present(sb::World& world, float) override {
    ++frames_;
    // From the second frame: the first carries the load.
    if (frames_ == 2) {
      wall0_ = wallSeconds();
      cpu0_ = cpuSeconds();
      game0_ = world.realTime();
    }
    if (frames_ < 2 || done_ || wallSeconds() - wall0_ < seconds_) return;
    done_ = true;
    std::printf("game %.3f wall %.3f cpu %.3f frames %llu\n", world.realTime() - game0_,
                wallSeconds() - wall0_, cpuSeconds() - cpu0_,
                static_cast<unsigned long long>(frames_ - 2));
    std::fflush(stdout);
    if (auto* requests = world.module<sb::AppRequests>()) requests->quit();
  }

 private:
  double seconds_;
  unsigned long long frames_ = 0;
  double wall0_ = 0, cpu0_ = 0, game0_ = 0;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = sb::parseCommandLine(argc, argv, error);
  if (!options) {
    std::cerr << "sb_paced_game: " << error << "\n";
    return 2;
  }
  const char* asked = std::getenv("SB_PACE_SECONDS");
  const double seconds = asked ? std::atof(asked) : 4.0;
  sb::GameHooks hooks = game::hooks();
  sb::App* app = nullptr;
  // The game's types are registered once the world exists, before the engine's modules.
  hooks.registerTypes = [types = hooks.registerTypes, seconds, &app](sb::Registry& registry) {
    if (types) types(registry);
    app->world().addModule(std::make_unique<PaceWitness>(seconds));
  };
  sb::App paced(std::move(*options), std::move(hooks));
  app = &paced;
  return paced.run();
}
