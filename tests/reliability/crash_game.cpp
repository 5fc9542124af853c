// sb_crash_game: switchback with a witness for the crash test. It is the game exactly as main.cpp
// starts it, with one engine module added: after each frame's store commit (frame step 9) it writes
// "ended N" to standard output, N being the "Counter" setting that frame committed. The line is
// one write(2), so once the test has read it, that frame's commit had returned before the kill.
// Before the scenario runs it also prints what the store held when it opened ("store KEY VALUE").
// Its disk can fail on request: SB_TEST_DISK=full|read-only makes the save's disk full or
// read-only from the start, and the setting "CrashDisk" ("full", "read-only", "fine") changes it
// after the commit of the frame that wrote it; "CrashHold" = 1 stops it after that frame's commit.

#include <unistd.h>

#include <iostream>
#include <string>

#include "crash_protocol.h"
#include "faulty_disk.h"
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

void applyDiskState(const std::string& state) {
  if (state == "full") sb::test::setDiskState(sb::test::DiskState::Full);
  if (state == "read-only") sb::test::setDiskState(sb::test::DiskState::ReadOnly);
  if (state == "fine") sb::test::setDiskState(sb::test::DiskState::Fine);
}

class FrameWitness final : public sb::Module {
 public:
  void present(sb::World& world, float) override {
    applyDiskState(world.store().getString(sb::crash::kDiskKey));
    if (world.store().getInt(sb::crash::kHoldKey) == 1) {
      say("holding");
      for (;;) ::pause();
    }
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
  sb::test::DiskState disk;
  if (!sb::test::diskStateFromEnvironment(disk)) {
    std::cerr << "sb_crash_game: SB_TEST_DISK is full, read-only or fine\n";
    return 2;
  }
  sb::test::setDiskState(disk);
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
