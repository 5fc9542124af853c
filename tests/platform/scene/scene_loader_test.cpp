// Scene files: what loads, and the exact message for each kind of fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_components.h"

using sbtest::journal;
using sbtest::Recorder;
using sbtest::TestWorld;

namespace {

// The prefabs most cases place: a cart with a wheel, and two files that place each other.
struct PrefabDir : sbtest::AssetDir {
  // The cart's `target` names its own wheel, but no object here has the id `outside` that `peer`
  // names. A scene that places the cart must therefore define `outside` with a Recorder, or the
  // load reports a fault for that reference.
  PrefabDir() {
    write("prefabs/cart.json", R"({"name": "Cart", "id": "cart", "tag": "Train",
      "components": [{"type": "Recorder", "label": "cart", "count": 1, "target": {"ref": "wheel"},
                      "peer": {"ref": "outside"}}],
      "children": [{"name": "Wheel", "id": "wheel"}]})");
    write("prefabs/loop_a.json",
          R"({"name": "A", "children": [{"prefab": "prefabs/loop_b.json"}]})");
    write("prefabs/loop_b.json",
          R"({"name": "B", "children": [{"prefab": "prefabs/loop_a.json"}]})");
  }
};

// `line` is one fault line that opens with the game's part, `game` (file, place, kind), followed
// by the JSON library's own description, whatever its wording.
void expectGameFaultThenLibraryWords(const std::string& line, const std::string& game) {
  EXPECT_EQ(line.substr(0, game.size()), game) << line;
  EXPECT_GT(line.size(), game.size() + 1) << "the library's words are missing: " << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
}

// Loads `json` under the name GamePlay.json, which is why faults found in the scene itself begin
// with that name. A load that succeeds is marked as a failure but does not stop the test, so the
// caller still compares whatever text came back.
std::string loadErrors(TestWorld& t, const std::string& json) {
  std::string errors;
  EXPECT_FALSE(t.world.loadSceneText(json, "GamePlay.json", &errors));
  return errors;
}

}  // namespace

// A stands before B and still refers to it by id, so such a reference can be resolved only once B
// has been read. A reference without `component` takes what the field's type asks for: `target`
// gets the object B, `peer` gets B's Recorder.
TEST(SceneLoader, SetsFieldsReferencesAndBindings) {
  TestWorld t;
  t.load(R"({"objects": [
    {"name": "A", "id": "a", "tag": "StopPoint",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Recorder", "quietUpdates": true, "count": -7, "speed": 2.5,
       "fraction": 0.25049999356269836, "offset": [1, 0, -1], "label": "a",
       "target": {"ref": "b"}, "mount": {"ref": "b", "component": "Transform"},
       "peer": {"ref": "b"}, "items": [{"ref": "b"}, null, {"ref": "a"}], "numbers": [3, 1, 2],
       "onPoke": [{"target": {"ref": "b", "component": "Recorder"}, "call": "Count", "arg": 5},
                  {"target": {"ref": "b", "component": "Recorder"}, "call": "Hide", "arg": {"ref": "a"}},
                  {"target": {"ref": "b"}, "activate": false}]}]},
    {"name": "B", "id": "b", "components": [{"type": "Recorder", "label": "b", "quietUpdates": true}]}
  ]})");
  Recorder* a = t.recorder("A");
  Recorder* b = t.recorder("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->object().tag(), "StopPoint");
  EXPECT_EQ(a->count, -7);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_EQ(a->fraction, 0.25049999356269836);  // doubles arrive exactly
  EXPECT_EQ(a->target.get(), &b->object());
  EXPECT_EQ(a->mount.get(), &b->object().transform());
  EXPECT_EQ(a->peer.get(), b);
  // A null entry keeps its place as an empty reference, so the list has three items and the one at
  // index 1 is unset.
  ASSERT_EQ(a->items.size(), 3u);
  EXPECT_FALSE(a->items[1]);
  EXPECT_EQ(a->numbers, (std::vector<int32_t>{3, 1, 2}));
  glm::vec3 fwd = a->object().transform().forward();
  EXPECT_NEAR(fwd.x, 1.0f, 1e-5);  // yaw 90° turns +Z to +X
  // Drops what the Recorders noted while loading, so that the comparison below sees only the
  // effects of invoke().
  journal().clear();
  // Bindings run in file order: Count with 5, Hide with A, then the deactivation of B. The second
  // one switches off A, the owner of the running list, and the third must still run, which
  // `b.disable` at the end proves.
  a->onPoke.invoke();
  // Hide deactivates A (its recorder notes the disable) before noting itself.
  EXPECT_EQ(journal(), (std::vector<std::string>{"b.Count 5", "a.disable", "b.Hide", "b.disable"}));
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_FALSE(b->object().activeSelf());
}

TEST(SceneLoader, PrefabsWithOverridesAndScopes) {
  PrefabDir p;
  TestWorld t;
  t.world.setAssetsDir(p.dir.string());
  // `one.wheel` reaches the id `wheel` inside the instance `one`, which appears later in the list.
  // The overrides of `two` find the inner object by its id, not by its name; fields they leave
  // out, such as `target`, keep the prefab's value.
  t.load(R"({"objects": [
    {"name": "Outside", "id": "outside", "components": [{"type": "Recorder", "quietUpdates": true,
      "target": {"ref": "one.wheel"}}]},
    {"prefab": "prefabs/cart.json", "id": "one", "name": "Cart1", "transform": {"position": [5, 0, 0]}},
    {"prefab": "prefabs/cart.json", "id": "two", "name": "Cart2",
     "overrides": {"components": [{"type": "Recorder", "count": 2, "quietUpdates": true}],
                   "objects": {"wheel": {"name": "BigWheel", "active": false}}}}
  ]})");
  Recorder* one = t.recorder("Cart1");
  Recorder* two = t.recorder("Cart2");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->count, 1);
  EXPECT_EQ(two->count, 2);
  EXPECT_EQ(one->object().tag(), "Train");
  EXPECT_EQ(one->object().transform().position().x, 5.0f);
  // Each instance's own ids point into that instance; outer ids are visible from inside.
  EXPECT_EQ(one->target.get(), one->object().child(0));
  EXPECT_EQ(two->target->name(), "BigWheel");
  EXPECT_FALSE(two->target->activeSelf());
  EXPECT_EQ(one->peer.get(), t.recorder("Outside"));
  EXPECT_EQ(t.recorder("Outside")->target.get(), one->object().child(0));
}

// A scene of many prefab instances (the driving scene places twenty levels so) has its prefabs
// read ahead on worker threads; it must load exactly as one of a few does: every instance's ids in
// its own scope, outer ids visible inside, nested prefabs, overrides, scene order, and faults
// reported in file order. With no workers (the browser build) every prefab is parsed on the
// loading thread, with the same result.
TEST(SceneLoader, ManyPrefabInstancesLoadAsAFewDo) {
  PrefabDir p;
  // Both carts in the pair contain an object with the id `wheel`, which must not count as a
  // duplicate, and their `peer` must find `outside` through two levels of prefab.
  p.write("prefabs/pair.json", R"({"name": "Pair", "children": [
      {"prefab": "prefabs/cart.json", "id": "front"}, {"prefab": "prefabs/cart.json", "id": "back"}]})");
  // The value is missing: counting from 1, the comma where a value should stand is at column 10,
  // the place expected further down.
  p.write("prefabs/broken.json", "{\"name\": ,}");
  for (const auto& [n, workers] : {std::pair{2, 4u}, {30, 4u}, {30, 0u}}) {
    SCOPED_TRACE(std::to_string(n) + " instances, " + std::to_string(workers) + " workers");
    std::string scene = R"({"objects": [{"name": "Outside", "id": "outside", "components":
        [{"type": "Recorder", "quietUpdates": true, "target": {"ref": "c)" +
                        std::to_string(n - 1) + R"(.wheel"}}]})";
    // Only the cart with index 1 has an override, so a count of 7 on another cart would show that
    // it leaked between instances.
    for (int i = 0; i < n; ++i)
      scene +=
          R"(, {"prefab": "prefabs/cart.json", "id": "c)" + std::to_string(i) +
          R"(", "name": "Cart)" + std::to_string(i) + "\"" +
          (i == 1 ? R"(, "overrides": {"components": [{"type": "Recorder", "count": 7}]})" : "") +
          "}";
    scene +=
        R"(, {"name": "Holder", "children": [{"prefab": "prefabs/pair.json", "id": "pair"}]}]})";
    TestWorld t;
    t.world.setAssetsDir(p.dir.string());
    t.world.setPrefabReadAheadWorkers(workers);
    t.load(scene);
    const auto& objects = t.world.objects();
    // Positions below are relative to Outside, so objects that the world may hold ahead of the
    // scene do not shift them.
    size_t at = 0;
    while (at < objects.size() && objects[at]->name() != "Outside") ++at;
    ASSERT_LT(at + 2 * size_t(n), objects.size());
    for (int i = 0; i < n; ++i) {
      // An object is followed directly by its children, so each cart takes two places: cart 0 is
      // at + 1 with its wheel at + 2, and cart 29 is at + 59 with its wheel at + 60.
      sb::Object& cart = *objects[at + 1 + 2 * size_t(i)];
      ASSERT_EQ(cart.name(), "Cart" + std::to_string(i));
      EXPECT_EQ(objects[at + 2 + 2 * size_t(i)]->name(), "Wheel");
      Recorder* r = cart.getComponent<Recorder>();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->count, i == 1 ? 7 : 1);
      EXPECT_EQ(r->target.get(), cart.child(0));
      EXPECT_EQ(r->peer.get(), t.recorder("Outside"));
    }
    EXPECT_EQ(t.recorder("Outside")->target.get(), objects[at + 2 * size_t(n)].get());
    sb::Object* pair = t.world.findObject("Pair");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->parent(), t.world.findObject("Holder"));
    ASSERT_EQ(pair->childCount(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      Recorder* r = pair->child(k)->getComponent<Recorder>();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->target.get(), pair->child(k)->child(0));
    }

    // The text is left with its last object open. Each round of the loop closes that object and
    // opens the next, and the final `}]}` closes the last one. Outside has a Recorder, so the
    // intact carts resolve `peer` and add no fault of their own.
    std::string faulty = R"({"objects": [{"id": "outside", "components": [{"type": "Recorder"}])";
    for (int i = 0; i < n; ++i) {
      // Outside is objects[0], so prefab i is objects[i + 1] and the missing one, i = n - 1, is
      // reported at objects[n]. Broken first and missing last puts the two faults as far apart as
      // possible.
      const char* prefab = i == 0       ? "prefabs/broken.json"
                           : i == n - 1 ? "prefabs/none.json"
                                        : "prefabs/cart.json";
      faulty += std::string(R"(}, {"prefab": ")") + prefab + "\"";
    }
    faulty += "}]}";
    // The first fault is the broken prefab's (its file and place; the words after "bad JSON: "
    // are the JSON library's), then the missing one's.
    const std::string errors = loadErrors(t, faulty);
    const size_t firstEnd = errors.find('\n');
    ASSERT_NE(firstEnd, std::string::npos) << errors;
    expectGameFaultThenLibraryWords(errors.substr(0, firstEnd + 1),
                                    "prefabs/broken.json: line 1, column 10: bad JSON: ");
    // Comparing the whole remainder also shows that the intact carts between the two faults, 28 of
    // them when n is 30, reported nothing.
    EXPECT_EQ(errors.substr(firstEnd + 1),
              "GamePlay.json: objects[" + std::to_string(n) +
                  "].prefab: cannot open prefab \"prefabs/none.json\"\n");
  }
}

// One row of the fault table. `name` becomes part of the test's name, so it must be unique and may
// hold only letters, digits and underscores; `message` is written without its closing newline.
struct BrokenCase {
  const char* name;
  const char* json;
  const char* message;
  // The message is the game's part of a one-line fault (file and place); the JSON library's own
  // words follow it.
  bool libraryWordsFollow = false;
};

class SceneLoaderFaults : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SceneLoaderFaults, ReportFileAndPlace) {
  PrefabDir p;
  TestWorld t;
  t.world.setAssetsDir(p.dir.string());
  // Something must be loaded first, so that the last check can tell a refused file from one that
  // emptied the world.
  t.load(R"({"objects": [{"name": "Kept"}]})");
  const std::string errors = loadErrors(t, GetParam().json);
  if (GetParam().libraryWordsFollow) {
    expectGameFaultThenLibraryWords(errors, GetParam().message);
  } else {
    // Equality with the whole text means one fault and no other: a follow-on fault would fail the
    // case.
    EXPECT_EQ(errors, std::string(GetParam().message) + "\n");
  }
  EXPECT_NE(t.world.findObject("Kept"), nullptr) << "a faulty file must leave the scene loaded";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneLoaderFaults,
    ::testing::Values(
        BrokenCase{"BadJson", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}",
                   "GamePlay.json: line 2, column 16: bad JSON: ", true},
        BrokenCase{"UnknownType",
                   R"({"objects": [{"name": "A"}, {"components": [{"type": "Nope"}]}]})",
                   "GamePlay.json: objects[1].components[0]: unknown component type \"Nope\""},
        BrokenCase{
            "UnknownField", R"({"objects": [{"components": [{"type": "Recorder", "speeed": 1}]}]})",
            "GamePlay.json: objects[0].components[0].speeed: Recorder has no field \"speeed\""},
        BrokenCase{"WrongType",
                   R"({"objects": [{"components": [{"type": "Recorder", "speed": "fast"}]}]})",
                   "GamePlay.json: objects[0].components[0].speed: expected float, got string"},
        BrokenCase{
            "WrongTypeInAList",
            R"({"objects": [{"components": [{"type": "Recorder", "numbers": [1, "two", 3]}]}]})",
            "GamePlay.json: objects[0].components[0].numbers[1]: expected int, got string"},
        BrokenCase{
            "IntOutOfRange",
            R"({"objects": [{"components": [{"type": "Recorder", "count": 3000000000}]}]})",
            "GamePlay.json: objects[0].components[0].count: integer out of the 32-bit range"},
        BrokenCase{"DanglingReference",
                   R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"},
                     {"children": [{}], "components": [{"type": "Recorder"}, {"type": "Recorder", "target": {"ref": "slidr"}}]}]})",
                   "GamePlay.json: objects[3].components[1].target: no object with id \"slidr\""},
        BrokenCase{
            "ComponentMissingOnTarget",
            R"({"objects": [{"id": "x"}, {"components": [{"type": "Recorder", "peer": {"ref": "x"}}]}]})",
            "GamePlay.json: objects[1].components[0].peer: object \"x\" has no Recorder"},
        BrokenCase{"UnknownOperation",
                   R"({"objects": [{"id": "x", "components": [{"type": "Recorder", "onPoke": [
                     {"target": {"ref": "x", "component": "Recorder"}, "call": "Pong"}]}]}]})",
                   "GamePlay.json: objects[0].components[0].onPoke[0].call: Recorder has no "
                   "operation \"Pong\""},
        BrokenCase{
            "WrongArgument",
            R"({"objects": [{"id": "x", "components": [{"type": "Recorder", "onPoke": [
                     {"target": {"ref": "x", "component": "Recorder"}, "call": "Count", "arg": "two"}]}]}]})",
            "GamePlay.json: objects[0].components[0].onPoke[0].arg: expected int, got string"},
        BrokenCase{"DuplicateId", R"({"objects": [{"id": "x"}, {"id": "x"}]})",
                   "GamePlay.json: objects[1].id: duplicate id \"x\""},
        BrokenCase{"UnknownKey", R"({"objects": [{"name": "A", "colour": 1}]})",
                   "GamePlay.json: objects[0].colour: unknown key"},
        BrokenCase{"PrefabCycle", R"({"objects": [{"prefab": "prefabs/loop_a.json"}]})",
                   "prefabs/loop_b.json: children[0].prefab: prefab cycle: prefabs/loop_a.json -> "
                   "prefabs/loop_b.json -> prefabs/loop_a.json"},
        BrokenCase{"MissingPrefab",
                   R"({"objects": [{"name": "A"}, {"prefab": "prefabs/none.json"}]})",
                   "GamePlay.json: objects[1].prefab: cannot open prefab \"prefabs/none.json\""},
        BrokenCase{
            "PrefabOutsideAssets", R"({"objects": [{"prefab": "../../etc/passwd"}]})",
            "GamePlay.json: objects[0].prefab: prefab path must stay inside the assets folder"},
        BrokenCase{
            "OverrideOfUnknownInnerId",
            R"({"objects": [{"id": "outside", "components": [{"type": "Recorder"}]}, {"prefab": "prefabs/cart.json", "overrides": {"objects": {"wheels": {}}}}]})",
            "GamePlay.json: objects[1].overrides.objects.wheels: the prefab has no object with id "
            "\"wheels\""},
        BrokenCase{"NotAnObjectList", R"({"objects": 3})",
                   "GamePlay.json: objects: expected an array of objects"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoader, ReportsEveryFaultOfAFileAtOnce) {
  TestWorld t;
  // Three faults of different kinds: an unknown type, a wrong value and a dangling reference. The
  // unknown component must neither stop the check of its neighbour nor drop out of the numbering,
  // so the bad count is still at components[1].
  std::string errors = loadErrors(t, R"({"objects": [
    {"components": [{"type": "Nope"}, {"type": "Recorder", "count": 1.5}]},
    {"components": [{"type": "Recorder", "target": {"ref": "nowhere"}}]}]})");
  EXPECT_EQ(errors,
            "GamePlay.json: objects[0].components[0]: unknown component type \"Nope\"\n"
            "GamePlay.json: objects[0].components[1].count: expected int, got number\n"
            "GamePlay.json: objects[1].components[0].target: no object with id \"nowhere\"\n");
}
