// Prefab instances placed inactive: read, checked and built when first active, and then exactly
// what they would have been had they come with the scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/scene/scene_loader.h"
#include "test_components.h"

using sbtest::journal;
using sbtest::Recorder;
using sbtest::TestWorld;

namespace {

// A level as the driving scene places it: a root that names its inside and the scene around it,
// and an inside that names its root.
struct LevelDir : sbtest::AssetDir {
  LevelDir() {
    write("prefabs/level.json", R"({"name": "Level", "id": "level", "components": [
        {"type": "Recorder", "label": "level", "target": {"ref": "inside"}, "peer": {"ref": "outside"}}],
      "children": [{"name": "Inside", "id": "inside", "components": [
        {"type": "Recorder", "label": "inside", "peer": {"ref": "level"}}]}]})");
    write("prefabs/holder.json", R"({"name": "Holder", "children": [
        {"prefab": "prefabs/level.json", "id": "inner", "name": "Nested", "active": false}]})");
  }
};

// Outside, then the instance `lvl` (and whatever `more` adds), then After.
std::string sceneWith(const std::string& outsideFields, const std::string& more = "") {
  return R"({"objects": [
    {"name": "Outside", "id": "outside", "components": [{"type": "Recorder", "label": "outside")" +
         outsideFields + R"(}]},
    {"prefab": "prefabs/level.json", "id": "lvl", "name": "Level1", "active": false,
     "transform": {"position": [3, 0, 0]}})" +
         more + R"(,
    {"name": "After", "components": [{"type": "Recorder", "label": "after"}]}]})";
}

std::vector<std::string> names(const sb::World& world) {
  std::vector<std::string> out;
  for (const auto& o : world.objects()) out.push_back(o->name());
  return out;
}

// The journal's entries that end in one of `kinds` (".start", ".update").
std::vector<std::string> only(std::initializer_list<const char*> kinds) {
  std::vector<std::string> out;
  for (const std::string& e : journal())
    for (const char* k : kinds)
      if (e.size() > std::strlen(k) &&
          e.compare(e.size() - std::strlen(k), std::string::npos, k) == 0)
        out.push_back(e);
  return out;
}

}  // namespace

TEST(DeferredPart, IsBuiltWhenFirstActiveAsItWouldHaveComeWithTheScene) {
  LevelDir d;
  TestWorld t;
  t.world.setAssetsDir(d.dir.string());
  journal().clear();
  t.load(sceneWith(R"(, "target": {"ref": "lvl"},
      "onPoke": [{"target": {"ref": "lvl"}, "activate": true}])"));
  sb::Object* level = t.world.findObject("Level1");
  ASSERT_NE(level, nullptr);
  // Unbuilt: the object alone, where the instance placed it, already named by the scene.
  EXPECT_FALSE(level->built());
  EXPECT_EQ(level->childCount(), 0u);
  EXPECT_TRUE(level->components().empty());
  EXPECT_EQ(level->transform().position().x, 3.0f);
  Recorder* outside = t.recorder("Outside");
  EXPECT_EQ(outside->target.get(), level);
  EXPECT_EQ(names(t.world), (std::vector<std::string>{"Outside", "Level1", "After"}));
  t.frames(1);

  // Activated during a frame's calls: built and woken in that call, parent first.
  journal().clear();
  outside->onPoke.invoke();
  EXPECT_EQ(journal(), (std::vector<std::string>{"level.awake", "level.enable", "inside.awake",
                                                 "inside.enable"}));
  ASSERT_TRUE(level->built());
  Recorder* root = level->getComponent<Recorder>();
  ASSERT_NE(root, nullptr);
  sb::Object* inside = t.world.findObject("Inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->parent(), level);
  // The instance's name and placement stand; its references reach the prefab's own ids and the
  // scene's.
  EXPECT_EQ(level->name(), "Level1");
  EXPECT_EQ(level->transform().position().x, 3.0f);
  EXPECT_EQ(root->target.get(), inside);
  EXPECT_EQ(root->peer.get(), outside);
  EXPECT_EQ(inside->getComponent<Recorder>()->peer.get(), root);
  // Its objects take its place in scene order, and so do their per-frame calls.
  EXPECT_EQ(names(t.world), (std::vector<std::string>{"Outside", "Level1", "Inside", "After"}));
  journal().clear();
  t.frames(1);
  EXPECT_EQ(only({".start", ".update"}),
            (std::vector<std::string>{"level.start", "inside.start", "outside.update",
                                      "level.update", "inside.update", "after.update"}));
}

TEST(DeferredPart, ActivatedAndDeactivatedOverAndOverIsBuiltOnce) {
  LevelDir d;
  TestWorld t;
  t.world.setAssetsDir(d.dir.string());
  t.load(sceneWith(R"(, "quietUpdates": true)",
                   R"(, {"name": "Shelf", "active": false, "children": [
                        {"prefab": "prefabs/holder.json", "id": "holder"}]})"));
  sb::Object* level = t.world.findObject("Level1");
  journal().clear();
  for (int i = 0; i < 3; ++i) {
    level->setActive(true);
    t.frames(1);
    level->setActive(false);
    t.frames(1);
  }
  const std::vector<std::string> once = {"level.awake", "level.enable", "inside.awake",
                                         "inside.enable"};
  auto count = [](const std::string& e) {
    return std::count(journal().begin(), journal().end(), e);
  };
  EXPECT_EQ(std::vector<std::string>(journal().begin(), journal().begin() + 4), once);
  EXPECT_EQ(count("level.awake"), 1);
  EXPECT_EQ(count("level.start"), 1);
  EXPECT_EQ(count("level.enable"), 3);
  EXPECT_EQ(count("inside.disable"), 3);
  EXPECT_EQ(level->childCount(), 1u);
  EXPECT_EQ(t.world.objects().size(), 7u);  // Outside, Level1, Inside, Shelf, Holder, Nested, After

  // A part inside a part waits for its own activation, and one whose parent is inactive for
  // the parent's.
  sb::Object* nested = t.world.findObject("Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(nested->built());
  nested->setActive(true);
  EXPECT_FALSE(nested->built());
  t.world.findObject("Shelf")->setActive(true);
  EXPECT_TRUE(nested->built());
  EXPECT_EQ(names(t.world), (std::vector<std::string>{"Outside", "Level1", "Inside", "Shelf",
                                                      "Holder", "Nested", "Inside", "After"}));
}

// A reference that reaches inside an instance placed inactive needs its objects at once: that
// instance is read and built with the scene (asleep, as an inactive object is); so is one whose
// root's component is named. A part built later that reaches into another unbuilt one builds it
// too, in its own place.
TEST(DeferredPart, ReferencesIntoAPartHaveItBuiltFirst) {
  LevelDir d;
  TestWorld t;
  t.world.setAssetsDir(d.dir.string());
  journal().clear();
  t.load(sceneWith(R"(, "target": {"ref": "lvl.inside"}, "peer": {"ref": "lvl"})"));
  sb::Object* level = t.world.findObject("Level1");
  EXPECT_TRUE(level->built());
  EXPECT_EQ(t.recorder("Outside")->target.get(), t.world.findObject("Inside"));
  EXPECT_EQ(t.recorder("Outside")->peer.get(), level->getComponent<Recorder>());
  EXPECT_TRUE(std::none_of(journal().begin(), journal().end(),
                           [](const std::string& e) { return e.rfind("level.", 0) == 0; }));

  d.write("prefabs/reacher.json", R"({"name": "Reacher", "components": [
      {"type": "Recorder", "label": "reacher", "target": {"ref": "lvl.inside"}}]})");
  t.load(sceneWith("", R"(, {"prefab": "prefabs/reacher.json", "id": "r", "active": false})"));
  sb::Object* reacher = t.world.findObject("");
  ASSERT_NE(reacher, nullptr);
  journal().clear();
  reacher->setActive(true);
  sb::Object* inside = t.world.findObject("Inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(reacher->getComponent<Recorder>()->target.get(), inside);
  EXPECT_FALSE(inside->activeInHierarchy());
  EXPECT_EQ(journal(), (std::vector<std::string>{"reacher.awake", "reacher.enable"}));
  EXPECT_EQ(names(t.world),
            (std::vector<std::string>{"Outside", "Level1", "Inside", "Reacher", "After"}));
}

struct PartFault {
  const char* name;
  const char* prefab;       // written to prefabs/part.json (none when null)
  const char* instance;     // the instance's extra keys
  const char* message;      // the logged line
  bool libraryWordsFollow;  // the JSON library's own words end the line
};

class DeferredPartFaults : public ::testing::TestWithParam<PartFault> {};

// A fault in a part is reported when the part is built, each line as a load reports it, and the
// part's object stays as it stood; a content check that reads every part with its scene reports
// the same line at once.
TEST_P(DeferredPartFaults, AreReportedWithFileAndPlace) {
  LevelDir d;
  if (GetParam().prefab) d.write("prefabs/part.json", GetParam().prefab);
  const std::string scene = R"({"objects": [{"name": "Outside", "id": "outside"},
      {"prefab": "prefabs/part.json", "name": "Part", "active": false)" +
                            std::string(GetParam().instance) + "}]}";
  TestWorld t;
  t.world.setAssetsDir(d.dir.string());
  t.world.log().setEcho(false);
  t.load(scene, "GamePlay.json");
  sb::Object* part = t.world.findObject("Part");
  ASSERT_NE(part, nullptr);
  part->setActive(true);
  EXPECT_TRUE(part->built());
  EXPECT_TRUE(part->activeInHierarchy());
  EXPECT_EQ(part->childCount(), 0u);
  EXPECT_TRUE(part->components().empty());
  const std::vector<std::string> lines = t.world.log().recent();
  ASSERT_FALSE(lines.empty());
  const std::string& line = lines.back();
  if (GetParam().libraryWordsFollow)
    EXPECT_EQ(line.substr(0, std::strlen(GetParam().message)), GetParam().message) << line;
  else
    EXPECT_EQ(line, GetParam().message);

  sb::SceneLoader check(t.world);
  check.setDeferInactive(false);
  EXPECT_EQ(check.parseText(scene, "GamePlay.json"), nullptr);
  ASSERT_FALSE(check.errors().empty());
  EXPECT_EQ(check.errors().back().substr(0, line.size()), line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeferredPartFaults,
    ::testing::Values(
        PartFault{"BadJson", "{\"name\": ,}", "",
                  "prefabs/part.json: line 1, column 10: bad JSON: ", true},
        PartFault{"UnknownType", R"({"children": [{"components": [{"type": "Nope"}]}]})", "",
                  "prefabs/part.json: children[0].components[0]: unknown component type \"Nope\"",
                  false},
        PartFault{"DanglingReference",
                  R"({"components": [{"type": "Recorder", "target": {"ref": "nowhere"}}]})", "",
                  "prefabs/part.json: components[0].target: no object with id \"nowhere\"", false},
        PartFault{"MissingPrefab", nullptr, "",
                  "GamePlay.json: objects[1].prefab: cannot open prefab \"prefabs/part.json\"",
                  false},
        PartFault{"OverrideOfUnknownInnerId", R"({"name": "P"})",
                  R"(, "overrides": {"objects": {"wheels": {}}})",
                  "GamePlay.json: objects[1].overrides.objects.wheels: the prefab has no object "
                  "with id \"wheels\"",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene of many prefab instances has them read ahead on worker threads (see
// prefab_read_ahead.h); a part deferred inside one of them builds as it does when read here.
TEST(DeferredPart, InsideAPrefabReadAheadBuildsAsWhenReadHere) {
  LevelDir d;
  for (unsigned workers : {4u, 0u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::string scene = R"({"objects": [{"name": "Outside", "id": "outside", "components": [
        {"type": "Recorder", "label": "outside", "quietUpdates": true}]})";
    for (int i = 0; i < 14; ++i)
      scene += R"(, {"prefab": "prefabs/holder.json", "id": "h)" + std::to_string(i) + "\"}";
    scene += "]}";
    TestWorld t;
    t.world.setAssetsDir(d.dir.string());
    t.world.setPrefabReadAheadWorkers(workers);
    t.load(scene);
    std::vector<sb::Object*> nested;
    for (const auto& o : t.world.objects())
      if (o->name() == "Nested") nested.push_back(o.get());
    ASSERT_EQ(nested.size(), 14u);
    journal().clear();
    nested[9]->setActive(true);
    ASSERT_EQ(nested[9]->childCount(), 1u);
    Recorder* root = nested[9]->getComponent<Recorder>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->target.get(), nested[9]->child(0));
    EXPECT_EQ(root->peer.get(), t.recorder("Outside"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"level.awake", "level.enable", "inside.awake",
                                                   "inside.enable"}));
    EXPECT_FALSE(nested[8]->built());
  }
}
