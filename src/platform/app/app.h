#pragma once
// App: the switchback process. Reads the command line, opens the save, builds the world with the
// engine's modules and the game's types, and runs it headless, in a window, as a scenario or as
// the autopilot's campaign.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/app/game_hooks.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/world.h"
#include "platform/script/scenario_runner.h"

namespace sb {

class EngineBackends;
class JournalRecorder;
class JournalWatch;
class ReplayRun;
class ScriptedDriver;

class App : public ScenarioHost {
 public:
  App(Options options, GameHooks hooks);
  ~App() override;

  // Runs what the options ask for; returns the process exit status.
  int run();
  // True when run() returned with the game's frames still to come (a windowed run in the
  // browser): the app must outlive its caller, and the end of the game ends the program.
  bool framesRunOn() const { return framesRunOn_; }
  // Opens the save and builds the world and its modules without running anything (tools and
  // tests drive it themselves); false with a one-line reason.
  bool start(std::string& error) { return setUp(error); }
  // Writes the last drawn frame as a PNG (windowed runs).
  bool screenshot(const std::string& path, std::string& error);

  World& world() override { return *world_; }
  const Options& options() const { return options_; }
  // Loads build index 0 of the game's build list; false with the faults in `error`.
  bool launch(std::string& error) override;
  // One headless frame of exactly 1/60 s.
  void step() override;
  // The scripted driver of the world's UI (null before start-up); shared by the scenario words
  // and the autopilot, so their scripted fingers never share an id.
  ScriptedDriver* driver() override { return driver_.get(); }

  // The journals of level runs (null when the game journals none, or in a replay).
  JournalRecorder* recorder() { return recorder_.get(); }
  const GameHooks& hooks() const { return hooks_; }

  // The assets folder this run uses.
  static std::string findAssets(const std::string& given, const char* envAssets);

 private:
  bool setUp(std::string& error);
  int runDescribe();
  int runScenario();
  int runHeadless();
  int runWindowed();
  int runReplay();
  // The picture of the replayed run's frame --frames N, saved as --screenshot; the report's
  // status when the run ended before it.
  int replayPicture();
  // Ends the run in order: world, store (last commit), a scenario's temporary save.
  void shutDown();
  // Ends the run as `signal` would, after the temporary save folder is gone.
  [[noreturn]] void endBySignal(int signal);
  std::string saveDirectory(std::string& error);
  void saveLine(const std::string& line);

  Options options_;
  GameHooks hooks_;
  std::string tempSaveDir_;  // a scenario's fresh install, removed at the end
  std::unique_ptr<Store> store_;
  std::vector<std::string> earlySaveLines_;  // the store's lines from before the log existed
  bool storeOpened_ = false;
  std::unique_ptr<World> world_;
  std::unique_ptr<EngineBackends> backends_;
  std::unique_ptr<ScriptedDriver> driver_;  // works the UI module of world_
  std::unique_ptr<JournalRecorder> recorder_;
  std::unique_ptr<ReplayRun> replay_;  // --replay
  JournalWatch* watch_ = nullptr;      // a module of world_
  uint64_t framesDrawn_ = 0;           // windowed turns, for --frames
  bool firstFrameShown_ = false;       // the platform has been told
  FramePacer pacer_;                   // windowed: game frames for the measured time
  bool framesRunOn_ = false;
};

}  // namespace sb
