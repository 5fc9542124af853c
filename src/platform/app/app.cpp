#include "platform/app/app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/app/app_platform.h"
#include "platform/app/app_requests.h"
#include "platform/app/engine_backends.h"
#include "platform/app/load_failure_screen.h"
#include "platform/app/temp_save_folder.h"
#include "platform/render/render_module.h"
#include "platform/replay/journal_recorder.h"
#include "platform/replay/journal_watch.h"
#include "platform/replay/replay_run.h"
#include "platform/scene/scene_loader.h"
#include "platform/script/engine_words.h"
#include "platform/script/scripted_driver.h"
#include "platform/store/save_directory.h"
#include "platform/store/save_store.h"
#include "platform/store/store_error.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

std::string executableDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// A stop asked by TERM, HUP or INT while a temporary save folder exists. The handler only notes
// it; the next frame removes the folder and ends the run by the same signal.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void noteStopSignal(int signal) {
  g_stopSignal = signal;
}

void catchStopSignals() {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, noteStopSignal);
}

}  // namespace

App::App(Options options, GameHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

App::~App() {
  shutDown();
}

// The first source that applies wins: the given path, a non-empty environment value, the folder
// beside the program, then the source tree. Only the folder beside the program is tested on disk,
// and it counts only if it contains scenes.
std::string App::findAssets(const std::string& given, const char* envAssets) {
  if (!given.empty()) return given;
  if (envAssets && *envAssets) return envAssets;
  const std::string beside = executableDir() + "/assets";
  std::error_code ec;
  if (std::filesystem::is_directory(beside + "/scenes", ec)) return beside;
  return std::string(SB_SOURCE_DIR) + "/assets";
}

std::string App::saveDirectory(std::string& error) {
  if (!options_.saveDir.empty()) return options_.saveDir;
  if (!options_.scenario.empty() || options_.autoplay || !options_.replay.empty()) {
    // A scenario, the autopilot or a replay starts as a fresh install and leaves nothing behind.
    tempSaveDir_ = makeTempSaveFolder();
    if (tempSaveDir_.empty())
      error = "cannot create a temporary save directory";
    else
      catchStopSignals();
    return tempSaveDir_;
  }
  try {
    return defaultSaveDirectory().string();
  } catch (const StoreError& e) {
    error = e.what();
    return {};
  }
}

// The store keeps this sink for as long as it is open: it reports failed writes during play and
// at exit, not only at open.
void App::saveLine(const std::string& line) {
  if (world_) {
    world_->log().write(line);
  } else if (storeOpened_) {
    std::cerr << line << "\n";  // the world (and its log) is gone: the last commit at exit
  } else {
    earlySaveLines_.push_back(line);  // the log comes with the world, after the store
  }
}

bool App::setUp(std::string& error) {
  const std::string dir = saveDirectory(error);
  if (dir.empty()) return false;
  try {
    store_ = app_platform::lasting(
        openSaveStore(dir, [this](const std::string& line) { saveLine(line); }));
  } catch (const StoreError& e) {
    error = std::string("switchback: ") + e.what();
    return false;
  }
  storeOpened_ = true;
  if (hooks_.saveOpened) hooks_.saveOpened(*store_);
  world_ = std::make_unique<World>(*store_, sceneFiles());
  Log& log = world_->log();
  if (!options_.logFile.empty() && !log.openFile(options_.logFile)) {
    error = "switchback: cannot write the log file " + options_.logFile;
    return false;
  }
  for (const auto& line : earlySaveLines_) log.write(line);
  earlySaveLines_.clear();
  world_->setAssetsDir(findAssets(options_.assets, std::getenv("SB_ASSETS")));
  world_->setBuildList(hooks_.buildList);
  if (hooks_.sceneNeeds)
    world_->setSceneNeeds(
        [this](const std::string& scene) { return hooks_.sceneNeeds(*world_, scene); });
  world_->onLoadFailed([this](const std::string& scene, const std::string& faults) {
    // A screen that says so, with a way back, instead of the screen before for ever.
    std::string errors;
    if (!world_->loadSceneText(loadFailureScene(scene, faults), LoadFailureScreen::kSceneName,
                               &errors))
      world_->log().write("the screen of a failed load cannot be built: " + errors);
  });
  EngineBackends::registerTypes(world_->registry());
  if (hooks_.registerTypes) hooks_.registerTypes(world_->registry());
  backends_ = std::make_unique<EngineBackends>(*world_);
  EngineBackends::Settings settings;
  settings.windowed =
      !options_.headless && options_.scenario.empty() && !options_.autoplay && !options_.describe;
  settings.saveDir = dir;
  settings.remoteConfig = options_.remoteConfig;
  if (!backends_->install(settings, error)) return false;
  if (auto* render = world_->module<RenderModule>(); render && !hooks_.qualityKey.empty()) {
    // --graphics picks the tier as the player would.
    if (!options_.graphics.empty()) {
      store_->setInt(hooks_.qualityKey, options_.graphics == "low"      ? 1
                                        : options_.graphics == "medium" ? 2
                                                                        : 3);
      if (!hooks_.qualityPickedKey.empty()) store_->setInt(hooks_.qualityPickedKey, 1);
    }
    render->keepQualityIn(*store_, hooks_.qualityKey, hooks_.qualityPickedKey);
  }
  // Only a game being played sends links out; scenarios and the autopilot just record them.
  if (settings.windowed) app_platform::openLinksWith(*world_->module<AppRequests>());
  if (settings.windowed) app_platform::followPage(world_.get());
  if (UIModule* ui = world_->module<UIModule>()) {
    driver_ = std::make_unique<ScriptedDriver>(*world_, *ui);
    if (!hooks_.languageKey.empty()) ui->followLanguage(hooks_.languageKey, settings.windowed);
  }
  if (!hooks_.journal.scene.empty() && options_.replay.empty()) {
    recorder_ = std::make_unique<JournalRecorder>(hooks_.journal, options_.record);
    world_->setFrameTap(recorder_.get());
    watch_ = &world_->addModule(
        std::make_unique<JournalWatch>(*world_, driver_.get(), hooks_.journal, recorder_.get()));
  }
  return true;
}

bool App::launch(std::string& error) {
  std::string faults;
  if (world_->buildList().empty()) {
    error = "the game names no scene to start in (its build list is empty)";
    return false;
  }
  if (world_->loadSceneNow(world_->buildList().front(), &faults)) return true;
  // The faults may span several lines; the newlines at the end are trimmed because callers add
  // their own.
  error = faults;
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return false;
}

void App::step() {
  if (g_stopSignal != 0) endBySignal(g_stopSignal);
  if (watch_ && watch_->watching())
    watch_->frame(World::kFrameStep);
  else
    world_->frame(World::kFrameStep);
}

void App::endBySignal(int signal) {
  shutDown();  // removes the temporary save folder
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);  // were the signal held back
}

bool App::screenshot(const std::string& path, std::string& error) {
  // backends_ is null before setUp creates it and again after shutDown, so a picture has to be
  // taken between the two.
  if (!backends_) {
    error = "cannot write " + path + ": nothing was drawn";
    return false;
  }
  return backends_->screenshot(path, error);
}

int App::run() {
  if (options_.help) {
    std::cout << usageText();
    return 0;
  }
  if (options_.version) {
    std::cout << "switchback " << SB_VERSION << "\n";
    return 0;
  }
  std::string error;
  if (!setUp(error)) {
    std::cerr << error << "\n";
    return 1;
  }
  if (options_.describe) return runDescribe();
  if (!options_.scenario.empty()) return runScenario();
  if (!options_.replay.empty()) return runReplay();
  if (options_.autoplay) {
    if (!hooks_.autoplay) {
      std::cerr << "switchback: this build has no autopilot\n";
      return 1;
    }
    return hooks_.autoplay(*this);
  }
  if (options_.headless) return runHeadless();
  return runWindowed();
}

int App::runDescribe() {
  const auto& types = world_->registry().types();
  if (!options_.describeType.empty()) {
    const TypeInfo* t = world_->registry().find(options_.describeType);
    if (!t) {
      std::cerr << "switchback: no component type \"" << options_.describeType << "\"\n";
      return 1;
    }
    std::cout << Registry::describe(*t);
    return 0;
  }
  for (const auto& t : types) std::cout << Registry::describe(*t);
  return 0;
}

// Loads no scene itself: the runner receives this app as its ScenarioHost, which offers launch and
// step.
int App::runScenario() {
  world_->log().setEcho(false);
  ScenarioRunner runner(*this);
  addEngineWords(runner);
  if (hooks_.registerScenario) hooks_.registerScenario(runner, *this);
  return runner.runFile(options_.scenario, std::cerr);
}

int App::runHeadless() {
  std::string error;
  if (!launch(error)) return 1;  // the faults are in the log already
  for (int i = 0; options_.frames < 0 || i < options_.frames; ++i) {
    step();
    if (quitRequested(*world_)) break;
  }
  return 0;
}

int App::runWindowed() {
  std::string error;
  if (!launch(error)) return 1;  // the faults are in the log already
  auto frame = [this] {
    if (options_.frames >= 0 && framesDrawn_ >= static_cast<uint64_t>(options_.frames))
      return false;
    ++framesDrawn_;
    if (watch_ && watch_->watching()) {
      // A replay drawing no frame yet waits for its next, as the game does below.
      backends_->sleepUntil(watch_->frame(backends_->frameTime()));
    } else {
      // Whole game frames of 1/60 s (frame_pacer.h); only the last of them is drawn. The first
      // drawn frame always runs one, so that something is on screen from the start. A turn that
      // owes no frame (a display without vsync returns at once) sleeps until the next is due.
      int n = pacer_.framesFor(backends_->frameTime());
      if (framesDrawn_ == 1 && n == 0) n = 1;
      for (int i = 0; i < n && !quitRequested(*world_); ++i) {
        world_->setPresenting(i == n - 1);
        world_->frame(FramePacer::kStep);
      }
      world_->setPresenting(true);
      if (n == 0) backends_->sleepUntil(pacer_.dueIn());
    }
    if (!firstFrameShown_ && backends_->framesShown() > 0) {
      firstFrameShown_ = true;
      app_platform::firstFrameShown();
    }
    return !quitRequested(*world_);
  };
  auto finish = [this] {
    std::string why;
    const bool shot =
        options_.screenshot.empty() || backends_->screenshot(options_.screenshot, why);
    if (!shot) std::cerr << why << "\n";
    shutDown();
    return shot ? 0 : 1;
  };
  const std::optional<int> status = app_platform::runFrames(frame, finish);
  framesRunOn_ = !status;
  return status.value_or(0);
}

int App::runReplay() {
  world_->log().setEcho(false);
  // A member: in the browser the frames go on after run() returns.
  replay_ = std::make_unique<ReplayRun>(*world_, driver_.get(), hooks_.journal, options_.replay);
  std::string error;
  if (!replay_->begin(options_.steps, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  if (!backends_->windowed()) {
    replay_->playToEnd();
    return replay_->report(std::cout, std::cerr, false);
  }
  // A picture of the run's frame N (--screenshot with --frames): the frames before it run
  // undrawn, as fast as they go, and the picture is of the last.
  if (!options_.screenshot.empty()) return replayPicture();
  auto frame = [this] {
    double dueIn = 0.0;
    const bool playing = !quitRequested(*world_) && replay_->frame(backends_->frameTime(), dueIn);
    backends_->sleepUntil(dueIn);
    return playing && !quitRequested(*world_);
  };
  auto finish = [this] {
    const int status = replay_->report(std::cout, std::cerr, quitRequested(*world_));
    shutDown();
    return status;
  };
  const std::optional<int> done = app_platform::runFrames(frame, finish);
  framesRunOn_ = !done;
  return done.value_or(0);
}

int App::replayPicture() {
  const auto last = static_cast<uint64_t>(std::max(1, options_.frames));
  const bool playing = replay_->playToFrame(last);
  std::string why;
  const bool shot = backends_->screenshot(options_.screenshot, why);
  if (!shot) std::cerr << why << "\n";
  if (const auto* render = world_->module<RenderModule>(); render && shot) {
    const RenderStats& st = render->stats();
    std::cout << options_.screenshot << ": frame " << replay_->framesPlayed() << ", "
              << st.drawCalls << " draw calls, " << st.staticBatches << " static batches\n";
  }
  const int status = playing ? 0 : replay_->report(std::cout, std::cerr, false);
  shutDown();
  return shot ? status : 1;
}

void App::shutDown() {
  if (watch_) watch_->stop();
  watch_ = nullptr;
  if (recorder_ && world_) recorder_->finish(*world_);
  recorder_.reset();
  replay_.reset();
  // The world goes first (its components may write the store), then the store commits and
  // closes, then a scenario's temporary save goes. The driver works the world's UI: it goes first.
  driver_.reset();
  if (world_) app_platform::followPage(nullptr);
  backends_.reset();
  world_.reset();
  if (store_) store_->commit();
  store_.reset();
  if (!tempSaveDir_.empty()) {
    removeTempSaveFolder();
    tempSaveDir_.clear();
  }
}

}  // namespace sb
