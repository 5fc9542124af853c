// Scene files that would take the machine (nesting, objects, bytes, faults) or forge the
// messages, and numbers a field cannot hold: each is refused with messages in the form
// "FILE: PATH: message" that name the limit, and a faulty file loads nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/scene/scene_loader.h"
#include "test_components.h"

using sb::SceneLimits;
using sbtest::AssetDir;
using sbtest::TestWorld;

namespace {

// Reserves the full length first, since cases repeat pieces up to 15000 times. Zero repeats give
// an empty string.
std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A scene of `count` instances of `prefab`: twelve or more are read ahead on workers.
std::string sceneOf(const std::string& prefab, size_t count) {
  std::string objects;
  // The separator goes before every instance but the first, because a trailing comma would make
  // the scene bad JSON and hide the limit under test.
  for (size_t i = 0; i < count; ++i)
    objects += std::string(i ? ", " : "") + R"({"prefab": ")" + prefab + "\"}";
  return R"({"objects": [)" + objects + "]}";
}

// Shared by the two depth cases: nesting within one file and nesting through prefab files must
// give the same words.
const std::string kDeeper =
    "objects nested deeper than 32 levels, prefab instances counted (the "
    "most a scene may have)";
// The start of the message only; each expected report adds the file's exact size in bytes after
// it.
const std::string kTooLarge = "larger than the 8 MB a scene or prefab file may have";

// One row of the limits table. The scene and the report are functions, so the multi-megabyte
// strings are built when the case runs and not when the table is. `prefabs` is null for a case
// that needs no files, and the test checks for that before calling it.
struct LimitCase {
  const char* name;
  std::function<void(const AssetDir&)> prefabs;  // writes the prefab files the scene places
  std::function<std::string()> scene;
  std::function<std::string()> report;  // every line the load reports
};

class SceneLimitCases : public ::testing::TestWithParam<LimitCase> {};

// Each case twice: prefabs parsed on the loading thread and read ahead on workers, with the same
// report.
TEST_P(SceneLimitCases, RefusedWithTheLimitNamed) {
  // Declared outside the loop so both passes read the same files, written once; only the world is
  // new in each pass.
  AssetDir assets;
  if (GetParam().prefabs) GetParam().prefabs(assets);
  const std::string scene = GetParam().scene();
  for (const unsigned workers : {0u, 4u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    TestWorld t;
    t.world.setAssetsDir(assets.dir.string());
    t.world.setPrefabReadAheadWorkers(workers);
    t.load(R"({"objects": [{"name": "Kept"}]})");
    std::string errors;
    EXPECT_FALSE(t.world.loadSceneText(scene, "GamePlay.json", &errors));
    // The whole report is compared, so the number of lines and their order must not depend on
    // which worker finishes first.
    EXPECT_EQ(errors, GetParam().report());
    EXPECT_NE(t.world.findObject("Kept"), nullptr) << "a refused file must leave the scene loaded";
  }
}

// Nine prefabs that each place the next ten times: 10^9 objects if nothing stopped it.
void writeExplosion(const AssetDir& a) {
  // Files e0 to e8 hold ten children each: one `next`, then nine more with a comma in front. The
  // chain is only ten levels deep, so the depth limit of 32 does not step in and the object count
  // has to stop it.
  for (int k = 0; k < 9; ++k) {
    const std::string next = R"({"prefab": "prefabs/e)" + std::to_string(k + 1) + R"(.json"})";
    a.write("prefabs/e" + std::to_string(k) + ".json",
            R"({"name": "E", "children": [)" + next + repeat(", " + next, 9) + "]}");
  }
  // The leaf ends the chain; without it e8 would name a prefab that does not exist.
  a.write("prefabs/e9.json", R"({"name": "Leaf"})");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneLimitCases,
    ::testing::Values(
        LimitCase{"ChildrenNested15000Deep", nullptr,
                  [] {
                    // Every level opens an object and its children array, and the second repeat
                    // closes them in equal number, so the text is valid JSON and only its depth is
                    // at fault.
                    return R"({"objects": [)" + repeat(R"({"children": [)", 15000) +
                           repeat("]}", 15000) + "]}";
                  },
                  [] {
                    // objects[0] is level 1 and each .children[0] adds one, so the path with 32 of
                    // them names level 33, the first one refused. Nothing deeper adds a line.
                    return "GamePlay.json: objects[0]" + repeat(".children[0]", 32) + ": " +
                           kDeeper + "\n";
                  }},
        LimitCase{"PrefabsNestedThroughFiles",
                  [](const AssetDir& a) {
                    // p0 stands at level 1 and p31 at level 32, so the child that p31 places is
                    // the first one too deep, and the fault is reported in p31.json. The files run
                    // on to p39, well past that point. Each of the twelve instances reports its
                    // own line.
                    for (int k = 0; k < 40; ++k)
                      a.write("prefabs/p" + std::to_string(k) + ".json",
                              R"({"name": "P", "children": [{"prefab": "prefabs/p)" +
                                  std::to_string(k + 1) + R"(.json"}]})");
                  },
                  [] { return sceneOf("prefabs/p0.json", 12); },
                  [] { return repeat("prefabs/p31.json: children[0]: " + kDeeper + "\n", 12); }},
        LimitCase{"PrefabsThatPlaceTheNextTenTimes", writeExplosion,
                  [] { return sceneOf("prefabs/e0.json", 12); },
                  [] {
                    // A single line for the whole scene, although all twelve instances expand
                    // without end in practice: the count is the scene's, so the message names the
                    // scene file and no place in it.
                    return std::string(
                        "GamePlay.json: more than 100000 objects, counting those "
                        "of every prefab instance (the most a scene may have)\n");
                  }},
        LimitCase{"PrefabBytesReadPerScene",
                  [](const AssetDir& a) {
                    // The file is 12 bytes over 1 MB, far below the limit for one file. Forty
                    // instances of it come to about 40 MB, which passes 32 MB only because the
                    // same file is counted at each instance.
                    a.write("prefabs/mb.json",
                            R"({"name": ")" + std::string(size_t(1) << 20, 'm') + "\"}");
                  },
                  [] { return sceneOf("prefabs/mb.json", 40); },
                  [] {
                    return std::string(
                        "GamePlay.json: more than 32 MB of scene and prefab files read, a prefab "
                        "counted at each instance (the most a scene may read)\n");
                  }},
        LimitCase{"SceneFileTooLarge", nullptr,
                  [] { return R"({"objects": [], "pad": ")" + std::string(9 << 20, ' ') + "\"}"; },
                  [] {
                    // The text around the padding is 26 bytes, 24 before it and 2 after, so the
                    // size reported is 9437184 + 26 = 9437210.
                    return "GamePlay.json: " + kTooLarge + " (" + std::to_string((9 << 20) + 26) +
                           " bytes)\n";
                  }},
        LimitCase{"PrefabFileTooLarge",
                  [](const AssetDir& a) {
                    a.write("prefabs/huge.json",
                            R"({"name": ")" + std::string(9 << 20, 'h') + "\"}");
                  },
                  [] { return sceneOf("prefabs/huge.json", 1); },
                  [] {
                    // The wrapping {"name": "..."} adds 12 bytes to the 9 MB name. The fault is
                    // placed at the scene's `prefab` key, which is where the oversized file was
                    // asked for.
                    return "GamePlay.json: objects[0].prefab: prefab \"prefabs/huge.json\" is " +
                           kTooLarge + " (" + std::to_string((9 << 20) + 12) + " bytes)\n";
                  }},
        LimitCase{"FaultsPerReport", nullptr,
                  [] {
                    std::string keys;
                    for (int i = 0; i < 150; ++i) keys += ", \"k" + std::to_string(i) + "\": 1";
                    return R"({"objects": [{"name": "A")" + keys + "}]}";
                  },
                  [] {
                    // Of 150 unknown keys the first 100 are listed in file order, and one closing
                    // line counts the other 50.
                    std::string lines;
                    for (int i = 0; i < 100; ++i)
                      lines +=
                          "GamePlay.json: objects[0].k" + std::to_string(i) + ": unknown key\n";
                    return lines + "GamePlay.json: and 50 more faults\n";
                  }},
        LimitCase{"FaultsPerReportFromPrefabs",
                  [](const AssetDir& a) {
                    std::string keys;
                    for (int i = 0; i < 20; ++i) keys += ", \"k" + std::to_string(i) + "\": 1";
                    a.write("prefabs/bad.json", R"({"name": "B")" + keys + "}");
                  },
                  [] { return sceneOf("prefabs/bad.json", 12); },
                  [] {
                    // Twelve instances with 20 faults each make 240. The 100 listed are those of
                    // the first five instances, hence i % 20, and 140 remain. The cap holds for
                    // the whole load and not per prefab, so the closing line names the scene.
                    std::string lines;
                    for (int i = 0; i < 100; ++i)
                      lines += "prefabs/bad.json: k" + std::to_string(i % 20) + ": unknown key\n";
                    return lines + "GamePlay.json: and 140 more faults\n";
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the messages table: `message` is the expected line without its newline, which the
// test adds.
struct MessageCase {
  const char* name;
  std::string json;
  std::string message;
};

class SceneMessageCases : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SceneMessageCases, ReportTheGamesOwnLine) {
  TestWorld t;
  std::string errors;
  // Exact equality with one line means that text taken from the file can neither add a line to the
  // report nor alter the words around it.
  EXPECT_FALSE(t.world.loadSceneText(GetParam().json, "GamePlay.json", &errors));
  EXPECT_EQ(errors, GetParam().message + "\n");
}

const std::string kLongName(5000, 'a');
// Built from the loader's own constant so the expected text follows the limit. The messages then
// give the full length, 5000 bytes, after the cut.
const std::string kCutName = std::string(SceneLimits::kQuoted, 'a') + "...";

// Control characters must appear as visible escapes: a newline as \n, others byte by byte as \x1b
// or \xc2\x9b, while printable text such as é is kept. Quotes and backslashes inside a quoted name
// get a backslash, so the closing quote stays unambiguous. The numeric rows exceed a float's
// largest value, about 3.4e38; -1e39 shows that the range is checked on the negative side too, and
// the path gives the index of the element at fault.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneMessageCases,
    ::testing::Values(
        // A key that would print a fault line of its own.
        MessageCase{
            "NewlineInAKey",
            R"({"objects": [{"name": "A", "x\nSelection.json: objects[9]: forged": 1}]})",
            R"(GamePlay.json: objects[0].x\nSelection.json: objects[9]: forged: unknown key)"},
        MessageCase{
            "EscapeAndNulInAName",
            R"({"objects": [{"components": [{"type": "\u001b[2J\u0000"}]}]})",
            R"(GamePlay.json: objects[0].components[0]: unknown component type "\x1b[2J\x00")"},
        MessageCase{
            "C1ControlEscapedOtherTextKept",
            R"({"objects": [{"components": [{"type": "Recorder", "target": {"ref": "gar\u00e9\u009b31m\"\\"}}]}]})",
            "GamePlay.json: objects[0].components[0].target: no object with id "
            "\"gar\u00e9\\xc2\\x9b31m\\\"\\\\\""},
        MessageCase{
            "NewlineInAPrefabPath",
            R"({"objects": [{"prefab": "prefabs/x\nGamePlay.json: objects[1]: forged"}]})",
            R"(GamePlay.json: objects[0].prefab: cannot open prefab "prefabs/x\nGamePlay.json: objects[1]: forged")"},
        MessageCase{"LongQuotedName",
                    R"({"objects": [{"components": [{"type": ")" + kLongName + R"("}]}]})",
                    "GamePlay.json: objects[0].components[0]: unknown component type \"" +
                        kCutName + "\" (5000 bytes)"},
        MessageCase{"LongKey", R"({"objects": [{")" + kLongName + R"(": 1}]})",
                    "GamePlay.json: objects[0]." + kCutName + " (5000 bytes): unknown key"},
        MessageCase{"FloatFieldTooLarge",
                    R"({"objects": [{"components": [{"type": "Recorder", "speed": 1e300}]}]})",
                    "GamePlay.json: objects[0].components[0].speed: number out of the float range"},
        MessageCase{
            "FloatInAVectorTooLarge",
            R"({"objects": [{"components": [{"type": "Recorder", "offset": [0, -1e39, 0]}]}]})",
            "GamePlay.json: objects[0].components[0].offset[1]: number out of the float "
            "range"},
        MessageCase{"PositionTooLarge",
                    R"({"objects": [{"transform": {"position": [1e300, 0, 0]}}]})",
                    "GamePlay.json: objects[0].transform.position[0]: number out of the float "
                    "range"},
        MessageCase{"ScaleTooLarge", R"({"objects": [{"transform": {"scale": 1e300}}]})",
                    "GamePlay.json: objects[0].transform.scale: number out of the float range"}),
    [](const auto& info) { return std::string(info.param.name); });

// The JSON library quotes what it read last, which can be a whole string of the file: the line
// stays short and names the file and the place.
TEST(SceneLimits, BadJsonAfterALongStringGivesAShortLine) {
  TestWorld t;
  std::string errors;
  // The raw \x01 is not allowed inside a JSON string, so parsing fails only after a million
  // characters of the name have been read.
  const std::string json = R"({"objects": [{"name": ")" + std::string(1 << 20, 'n') + "\x01\"}]}";
  EXPECT_FALSE(t.world.loadSceneText(json, "GamePlay.json", &errors));
  // rfind from position 0 is a prefix test. The column is left open, and the failure message
  // prints only the first 200 characters in case the long string did get through.
  EXPECT_EQ(errors.rfind("GamePlay.json: line 1, column ", 0), 0u) << errors.substr(0, 200);
  EXPECT_LT(errors.size(), 600u);
  EXPECT_EQ(errors.find('\x01'), std::string::npos);
  // The first newline is also the last character, so the report is exactly one line.
  EXPECT_EQ(errors.find('\n'), errors.size() - 1);
}

// A 200 MB scene file is refused by its size, before it is read.
TEST(SceneLimits, SceneFileTooLargeIsNotRead) {
  AssetDir assets;
  std::filesystem::create_directories(assets.dir / "scenes");
  assets.write("scenes/Huge.json", "{}");
  // Growing the file leaves "{}" followed by zero bytes, which is not valid JSON. Reading it would
  // give a bad JSON line, so the size message below shows that the size was checked first.
  std::filesystem::resize_file(assets.dir / "scenes/Huge.json", size_t(200) << 20);  // sparse
  TestWorld t;
  t.world.setAssetsDir(assets.dir.string());
  std::string errors;
  EXPECT_FALSE(t.world.loadSceneNow("Huge", &errors));
  // 200 * 1048576 = 209715200. The file is named without its scenes directory.
  EXPECT_EQ(errors, "Huge.json: " + kTooLarge + " (209715200 bytes)\n");
}

// A double field holds 1e300; only float fields refuse it.
TEST(SceneLimits, DoubleFieldHoldsWhatAFloatCannot) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fraction": 1e300,
    "quietUpdates": true}]}]})");
  // Stops here if the object or its component did not load, since the next line dereferences the
  // pointer.
  ASSERT_NE(t.recorder("A"), nullptr);
  // Exact equality also rules out a detour through float, which would turn 1e300 into infinity.
  EXPECT_EQ(t.recorder("A")->fraction, 1e300);
}

}  // namespace
