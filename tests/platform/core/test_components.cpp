/*
 * Backs the core tests with components that write engine callbacks into one shared journal, a
 * scratch folder for files, and a world to run them in. Building a TestWorld empties the journal
 * and registers the types; frames then send callbacks through Recorder's note into it, for a test
 * to compare. The journal and the Singleton pointer belong to the process, so two worlds alive at
 * once share them.
 */
#include "test_components.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace sbtest {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void Recorder::note(const std::string& what) {
  if (quietUpdates && (what == "update" || what == "late" || what == "fixed")) return;
  // With no label the object's name stands in: an object named Root that wakes adds "Root.awake".
  journal().push_back((label.empty() ? object().name() : label) + "." + what);
}

void Recorder::describe(sb::TypeBuilder<Recorder>& t) {
  t.field("label", &Recorder::label)
      .field("quietUpdates", &Recorder::quietUpdates)
      .field("count", &Recorder::count)
      .field("speed", &Recorder::speed)
      .field("fraction", &Recorder::fraction)
      .field("offset", &Recorder::offset)
      .field("turn", &Recorder::turn)
      .field("target", &Recorder::target)
      .field("mount", &Recorder::mount)
      .field("peer", &Recorder::peer)
      .field("leaver", &Recorder::leaver, "Leaver")
      .field("items", &Recorder::items)
      .field("numbers", &Recorder::numbers)
      .field("onPoke", &Recorder::onPoke);
  t.op("Ping", &Recorder::Ping)
      .op("Count", &Recorder::Count)
      .op("Say", &Recorder::Say)
      .op("Hide", &Recorder::Hide);
}

Singleton* Singleton::instance = nullptr;

void Singleton::awake() {
  // The first to wake keeps the pointer; a later copy requests its own removal but still runs the
  // lines below.
  if (!instance) {
    instance = this;
  } else if (instance != this) {
    world().destroy(object());
  }
  world().dontDestroyOnLoad(object());
  ++loads;
}

void Singleton::onDestroy() {
  // A departing copy must leave the pointer to the survivor alone.
  if (instance == this) instance = nullptr;
}

void Singleton::describe(sb::TypeBuilder<Singleton>& t) {
  t.field("loads", &Singleton::loads);
}

void Leaver::awake() {
  sb::Object& moved = moves ? *moves : object();
  moved.setParent(into.get());
  if (survive) world().dontDestroyOnLoad(moved);
}

void Leaver::describe(sb::TypeBuilder<Leaver>& t) {
  t.field("moves", &Leaver::moves).field("into", &Leaver::into).field("survive", &Leaver::survive);
}

AssetDir::AssetDir() {
  // The process id as well as the test's name: other builds on the machine run the same tests.
  dir = std::filesystem::temp_directory_path() /
        ("sb-assets-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir / "prefabs");
}

AssetDir::~AssetDir() {
  std::filesystem::remove_all(dir);
}

// The stream creates no folders, so the parent of `rel` must exist already.
void AssetDir::write(const std::string& rel, const std::string& text) const {
  std::ofstream(dir / rel) << text;
}

void Destroyer::onDisable() {
  if (whenDisabled) world().destroy(*whenDisabled);
}

void Destroyer::onDestroy() {
  if (whenDestroyed) world().destroy(*whenDestroyed);
}

void Destroyer::describe(sb::TypeBuilder<Destroyer>& t) {
  t.field("whenDisabled", &Destroyer::whenDisabled)
      .field("whenDestroyed", &Destroyer::whenDestroyed);
}

TestWorld::TestWorld() {
  // Entries left by an earlier test in this process would otherwise lead the next comparison.
  journal().clear();
  world.log().setEcho(false);
  world.registry().add<Recorder>();
  world.registry().add<Singleton>();
  world.registry().add<Leaver>();
  world.registry().add<Destroyer>();
}

TestWorld::~TestWorld() = default;

void TestWorld::load(const std::string& json, const std::string& label) {
  std::string errors;
  // A failed assertion leaves only this function; the calling test carries on.
  ASSERT_TRUE(world.loadSceneText(json, label, &errors)) << errors;
}

void TestWorld::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.frame(dt);
}

// Null both when no object has that name and when it has no Recorder.
Recorder* TestWorld::recorder(const std::string& objectName) {
  sb::Object* o = world.findObject(objectName);
  return o ? o->getComponent<Recorder>() : nullptr;
}

}  // namespace sbtest
