#include "platform/app/app.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "platform/app/app_platform.h"
#include "platform/app/app_requests.h"
#include "platform/app/engine_backends.h"
#include "platform/app/load_failure_screen.h"
#include "platform/replay/journal_player.h"
#include "platform/replay/journal_recorder.h"
#include "platform/replay/journal_watch.h"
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

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "switchback-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace

App::App(Options options, GameHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

App::~App() {
  shutDown();
}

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
    tempSaveDir_ = makeTempDir();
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
    if (options_.frames >= 0 && framesDrawn_ >= options_.frames) return false;
    ++framesDrawn_;
    if (watch_ && watch_->watching()) {
      watch_->frame(backends_->frameTime());
    } else {
      // Whole game frames of 1/60 s (frame_pacer.h); only the last of them is drawn. The first
      // drawn frame always runs one, so that something is on screen from the start.
      int n = pacer_.framesFor(backends_->frameTime());
      if (framesDrawn_ == 1 && n == 0) n = 1;
      for (int i = 0; i < n && !quitRequested(*world_); ++i) {
        world_->setPresenting(i == n - 1);
        world_->frame(FramePacer::kStep);
      }
      world_->setPresenting(true);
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
  const std::string& file = options_.replay;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot read the journal\n";
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::string error;
  std::optional<Journal> journal = readJournal(bytes, journalBuildId(), error);
  if (!journal) {
    std::cerr << file << ": " << error << "\n";
    return 1;
  }
  world_->log().setEcho(false);
  // A member: in the browser the frames go on after run() returns.
  player_ =
      std::make_unique<JournalPlayer>(*world_, driver_.get(), hooks_.journal, std::move(*journal));
  JournalPlayer& player = *player_;
  if (options_.steps > 0) player.retime(options_.steps);
  if (!player.begin(error)) {
    std::cerr << file << ": " << error << "\n";
    return 1;
  }
  auto report = [&player, file] {
    char figures[96];
    std::snprintf(figures, sizeof figures, " (%llu frames, %.1f s)",
                  static_cast<unsigned long long>(player.framesPlayed()), player.secondsPlayed());
    if (player.result() == JournalPlayer::Result::AsRecorded) {
      std::cout << file << ": " << player.message() << ", as recorded" << figures << "\n";
      return 0;
    }
    std::cerr << file << ": " << player.message() << "\n";
    return 1;
  };
  if (!backends_->windowed()) {
    player.playToEnd();
    return report();
  }
  // In the window: as many recorded frames each drawn frame as keep the run at its own pace;
  // Escape leaves, End skips to the end.
  auto frame = [this, &player, wall = 0.0]() mutable {
    InputQueue& q = world_->input();
    bool skip = false;
    for (const KeyEvent& k : q.asideKeys()) {
      if (k.down && k.key == "Escape")
        if (auto* requests = world_->module<AppRequests>()) requests->quit();
      if (k.down && k.key == "End") skip = true;
    }
    q.asideKeys().clear();
    q.asidePointers().clear();
    if (quitRequested(*world_)) return false;
    if (skip) player.playToEnd();
    wall += backends_->frameTime();
    // The frames the clock is ahead by run undrawn; the last of this drawn frame is drawn.
    bool playing = true;
    world_->setPresenting(false);
    while (playing && player.secondsPlayed() < wall - 0.02) playing = player.play(1);
    world_->setPresenting(true);
    if (playing) playing = player.play(1);
    return playing && !quitRequested(*world_);
  };
  auto finish = [this, &player, report] {
    const int status =
        quitRequested(*world_) && player.result() == JournalPlayer::Result::Playing ? 0 : report();
    shutDown();
    return status;
  };
  const std::optional<int> done = app_platform::runFrames(frame, finish);
  framesRunOn_ = !done;
  return done.value_or(0);
}

void App::shutDown() {
  if (watch_) watch_->stop();
  watch_ = nullptr;
  if (recorder_ && world_) recorder_->finish(*world_);
  recorder_.reset();
  player_.reset();
  // The world goes first (its components may write the store), then the store commits and
  // closes, then a scenario's temporary save goes. The driver works the world's UI: it goes first.
  driver_.reset();
  if (world_) app_platform::followPage(nullptr);
  backends_.reset();
  world_.reset();
  if (store_) store_->commit();
  store_.reset();
  if (!tempSaveDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempSaveDir_, ec);
    tempSaveDir_.clear();
  }
}

}  // namespace sb
