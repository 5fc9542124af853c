// Fuzz target: a scene file, through World::loadSceneText, in a headless world with every engine
// and game component type registered and the engine's modules installed. A scene that loads is
// run for a few frames (its components wake, start and update with whatever the file set); a
// scene that does not load must say why, each fault naming the file and the place.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "game.h"
#include "platform/app/engine_backends.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace {

constexpr const char* kLabel = "Fuzzed.json";

struct Game {
  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};
  std::unique_ptr<sb::EngineBackends> backends;
  std::string saveDir;

  Game() {
    world.log().setEcho(false);
    world.setAssetsDir(SB_ASSETS_DIR);
    sb::EngineBackends::registerTypes(world.registry());
    game::hooks().registerTypes(world.registry());
    char pattern[] = "/tmp/sb-fuzz-scene-XXXXXX";
    saveDir = mkdtemp(pattern);
    backends = std::make_unique<sb::EngineBackends>(world);
    sb::EngineBackends::Settings settings;
    settings.saveDir = saveDir;
    std::string error;
    if (!backends->install(settings, error)) {
      std::fprintf(stderr, "fuzz_scene: %s\n", error.c_str());
      std::abort();
    }
  }
  ~Game() {
    backends.reset();
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
  }
};

[[noreturn]] void fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", what, line.c_str());
  std::abort();
}

Game& theGame() {
  static Game* g = new Game;  // lives for the whole fuzzing process
  return *g;
}

// Every fault line names its file: "Fuzzed.json: PLACE: message", PLACE a path into the file or a
// line and column, left out when the fault is the document as a whole ("expected an object with
// "objects""); a fault inside a prefab names the prefab's file, which exists in the assets. No
// line carries a control character (a name from the file that could print a line of its own or
// drive the terminal), and a report holds at most the loader's limit of lines and its "and N more".
void checkFaults(const std::string& errors) {
  if (errors.empty()) fail("a scene that failed to load gave no reason", "");
  std::istringstream in(errors);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (++lines > sb::SceneLimits::kFaults + 1) fail("more fault lines than the limit", line);
    for (const char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fail("a control character", line);
    const size_t colon = line.find(": ");
    const std::string file = line.substr(0, colon);
    const bool named = colon != std::string::npos && colon + 2 < line.size() &&
                       (file == kLabel ||
                        std::filesystem::is_regular_file(std::string(SB_ASSETS_DIR) + "/" + file));
    if (!named) fail("a fault without its file and place", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& g = theGame();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string errors;
  if (g.world.loadSceneText(text, kLabel, &errors)) {
    for (int i = 0; i < 3; ++i) g.world.frame(sbtest::kFrame);
  } else {
    checkFaults(errors);
  }
  return 0;
}
