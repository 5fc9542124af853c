// sb_crash_game: switchback with a witness for the crash test. It is the game exactly as main.cpp
// starts it, with one engine module added: after each frame's store commit (frame step 9) it writes
// "ended N" to standard output, N being the "Counter" setting that frame committed. The line is
// one write(2), so once the test has read it, that frame's commit had returned before the kill.
// Before the scenario runs it also prints what the store held when it opened ("store KEY VALUE").

#include <unistd.h>

#include <iostream>
#include <string>

#include "crash_protocol.h"
#include "game.h"
#include "platform/app/app.h"
#include "platform/core/module.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

namespace {

void say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

class FrameWitness final : public sb::Module {
 public:
  void present(sb::World& world, float) override {
    const int32_t counter = world.store().getInt(sb::crash::kCounterKey);
    if (counter == last_) return;
    last_ = counter;
    say("ended " + std::to_string(counter));
  }

 private:
  int32_t last_ = 0;
};

void reportStore(sb::Store& store) {
  say(std::string("store ") + sb::crash::kCounterKey + " " +
      std::to_string(store.getInt(sb::crash::kCounterKey)));
  say(std::string("store ") + sb::crash::kTextKey + " " + store.getString(sb::crash::kTextKey));
  for (int s = 0; s < sb::crash::kSlots; ++s) {
    const std::string key = sb::crash::slotKey(s);
    say("store " + key + " " + std::to_string(store.getInt(key)));
  }
  say("opened");
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = sb::parseCommandLine(argc, argv, error);
  if (!options) {
    std::cerr << "sb_crash_game: " << error << "\n";
    return 2;
  }
  // The game as it ships, plus the witnesses the crash tests read.
  sb::GameHooks hooks = game::hooks();
  hooks.registerScenario = [gameWords = hooks.registerScenario](sb::ScenarioRunner& runner,
                                                                sb::App& app) {
    gameWords(runner, app);
    reportStore(app.world().store());
    app.world().addModule(std::make_unique<FrameWitness>());
  };
  sb::App app(std::move(*options), std::move(hooks));
  return app.run();
}
