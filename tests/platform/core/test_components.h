#pragma once
// Small components for the engine's tests: each records what the engine did to it in a shared
// journal, so a test can compare the exact order of calls.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace sbtest {

// Every recorded call, as "name.callback", in order.
std::vector<std::string>& journal();

class Recorder : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Recorder";
  static void describe(sb::TypeBuilder<Recorder>& t);

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void fixedUpdate() override { note("fixed"); }
  void onDestroy() override { note("destroy"); }

  void Ping() { note("Ping"); }
  void Count(int32_t n) { note("Count " + std::to_string(n)); }
  void Say(const std::string& s) { note("Say " + s); }
  void Hide(sb::Object* o) {
    if (o) o->setActive(false);
    note("Hide");
  }

  std::string label;
  bool quietUpdates = false;  // keep update/late/fixed out of the journal
  int32_t count = 0;
  float speed = 0.0f;
  double fraction = 0.0;
  glm::vec3 offset{0.0f};
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  sb::Ref<sb::Object> target;
  sb::Ref<sb::Transform> mount;
  sb::Ref<Recorder> peer;
  sb::Ref<sb::Component> leaver;  // a Leaver, held as a reference of its type name
  std::vector<sb::Ref<sb::Object>> items;
  std::vector<int32_t> numbers;
  sb::Event onPoke;

 private:
  void note(const std::string& what);
};

// Re-parents an object while waking, as a survivor leaving its holder does: `moves` (its own
// object when unset) goes under `into` (the root when unset), then is marked to survive scene
// loads when `survive` is set.
class Leaver : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Leaver";
  static void describe(sb::TypeBuilder<Leaver>& t);
  void awake() override;

  sb::Ref<sb::Object> moves;
  sb::Ref<sb::Object> into;
  bool survive = false;
};

// Asks for another object's destroy from its own object's destroy or disable notification.
class Destroyer : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Destroyer";
  static void describe(sb::TypeBuilder<Destroyer>& t);
  void onDisable() override;
  void onDestroy() override;

  sb::Ref<sb::Object> whenDisabled;
  sb::Ref<sb::Object> whenDestroyed;
};

// A survive-scene-loads singleton, as the game's music player and ad manager are.
class Singleton : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Singleton";
  static void describe(sb::TypeBuilder<Singleton>& t);
  static Singleton* instance;

  void awake() override;
  void onDestroy() override;
  int32_t loads = 0;
};

// A scratch assets folder for one test (named after it), with a prefabs/ folder; removed after.
struct AssetDir {
  AssetDir();
  ~AssetDir();
  // Writes `text` to the file at `rel`, a path inside the folder.
  void write(const std::string& rel, const std::string& text) const;
  std::filesystem::path dir;
};

// A world with the test types registered and fixtures loaded from text.
struct TestWorld {
  TestWorld();
  ~TestWorld();
  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};

  // Loads a scene given as JSON text; fails the test with the messages when it does not load.
  void load(const std::string& json, const std::string& label = "Test.json");
  void frames(int n, float dt = kFrame);
  Recorder* recorder(const std::string& objectName);
};

}  // namespace sbtest
