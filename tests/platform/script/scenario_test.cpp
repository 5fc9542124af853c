// The scenario language: parsing, running against a world, and what failures print.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/script/scenario_runner.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace sb {
namespace {

// A label with text, as the game's money label; enough to test the conditions.
class Label : public Component {
 public:
  static constexpr const char* kTypeName = "Label";
  static void describe(TypeBuilder<Label>& t) { t.field("text", &Label::text); }
  // The two leading spaces matter: the passing script expects the text with them, so neither the
  // label nor the quoted string may be trimmed.
  std::string text = "  $0";
};

class Panel : public Component {
 public:
  static constexpr const char* kTypeName = "Panel";
  static void describe(TypeBuilder<Panel>& t) {
    t.field("money", &Panel::money).field("overlay", &Panel::overlay).field("speed", &Panel::speed);
  }
  void update() override { speed += 1.0f; }
  Ref<Label> money;
  Ref<Object> overlay;
  float speed = 0;
};

struct Host : ScenarioHost {
  Host() {
    // One folder per test. For a table case the test's name contains a slash, as in
    // NameFileLineAndWhat/BadNumber, so the path has one more level, which create_directories
    // makes along with `scenes`.
    assets =
        std::filesystem::temp_directory_path() /
        ("sb-scn-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "MainMenu.json") << R"({"objects": [
      {"name": "Panel", "components": [{"type": "Panel", "money": {"ref": "label"},
                                        "overlay": {"ref": "overlay"}}]},
      {"name": "Label", "id": "label", "components": [{"type": "Label"}]},
      {"name": "Overlay", "id": "overlay", "active": false}]})";
    std::ofstream(assets / "scenes" / "Selection.json") << R"({"objects": [{"name": "Road"}]})";
    // The type Road is not registered below, so loading GamePlay fails; the BrokenScene case
    // depends on that.
    std::ofstream(assets / "scenes" / "GamePlay.json")
        << R"({"objects": [{"name": "Road", "components": [{"type": "Road"}]}]})";
    w.log().setEcho(false);
    w.setAssetsDir(assets.string());
    w.setBuildList({"MainMenu", "Selection", "GamePlay"});
    w.registry().add<Label>();
    w.registry().add<Panel>();
  }
  ~Host() override { std::filesystem::remove_all(assets); }
  World& world() override { return w; }
  bool launch(std::string& error) override { return w.loadSceneNow("MainMenu", &error); }
  // Each step is one frame of fixed length, so a script's seconds are counted in frames, not on
  // the real clock.
  void step() override { w.frame(sbtest::kFrame); }

  std::filesystem::path assets;
  // Declared before `w`, whose constructor takes it: members are built in this order and destroyed
  // in reverse, so the store outlives the world.
  MemoryStore store;
  World w{store, sceneFiles()};
};

struct Outcome {
  int status;
  std::string message;
};

// Gives a parse error and a failed run the same shape, status 1 with a message, so one table can
// hold both kinds. A message from the runner loses its closing newline, which lets the rows be
// written without it.
Outcome run(Host& host, const std::string& text) {
  std::string error;
  auto script = ScenarioScript::parse(text, "t.scn", error);
  if (!script) return {1, error};
  ScenarioRunner runner(host);
  std::ostringstream err;
  const int status = runner.run(*script, err);
  std::string m = err.str();
  if (!m.empty() && m.back() == '\n') m.pop_back();
  return {status, m};
}

TEST(Scenario, PassingScriptExitsZero) {
  Host host;
  // The values are set before `launch` and must survive it. Launching runs no update, hence speed
  // = 0 until `frames 3`. Passing 100 takes about 100 frames, some 1.7 s at 60 frames a second, so
  // the limit of 5 s leaves room.
  Outcome o = run(host, R"(# a fresh install shows no money
set int TotalEarning 300
set string GameOver "LevelComplete"
launch
expect scene MainMenu
expect int TotalEarning 300
expect string GameOver "LevelComplete"
expect text Panel.money "  $0"
expect active Panel.overlay false
expect field Panel.speed = 0
frames 3
expect field Panel.speed >= 3
until field Panel.speed > 100 within 5
expect timescale 1
load Selection
expect scene Selection
)");
  EXPECT_EQ(o.status, 0) << o.message;
}

struct FailCase {
  const char* name;
  const char* script;
  const char* message;
};

class ScenarioFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(ScenarioFailures, NameFileLineAndWhat) {
  Host host;
  Outcome o = run(host, GetParam().script);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioFailures,
    ::testing::Values(
        FailCase{"FalseExpectation", "launch\n\nexpect int TotalEarning 301\n",
                 "t.scn:3: expected int TotalEarning 301, got 0"},
        FailCase{"UntilTimesOut", "launch\nuntil field Panel.speed > 1000 within 2\n",
                 "t.scn:2: expected field Panel.speed > 1000 within 2 s, got 120"},
        FailCase{"UnknownCommand", "launch\nfly away\n", "t.scn:2: unknown command \"fly\""},
        FailCase{"UnknownCondition", "expect weather sunny\n",
                 "t.scn:1: unknown condition \"weather\""},
        FailCase{"UnterminatedString", "set string GameOver \"Level\n",
                 "t.scn:1: unterminated string \"Level"},
        FailCase{"BadNumber", "wait soon\n", "t.scn:1: expected a number, got \"soon\""},
        FailCase{"ExtraToken", "launch now\n", "t.scn:1: unexpected \"now\" (usage: launch)"},
        FailCase{"UnknownType", "launch\nexpect field Nope.x = 1\n",
                 "t.scn:2: unknown component type \"Nope\""},
        FailCase{"UnknownField", "launch\nexpect field Panel.nope = 1\n",
                 "t.scn:2: Panel has no field \"nope\""},
        FailCase{"NotLoaded", "expect field Panel.speed = 1\n",
                 "t.scn:1: no Panel in the loaded scenes"},
        FailCase{"CommandNobodyAdded", "launch\npress MainMenu.PlayButton\n",
                 "t.scn:2: unknown command \"press\""},
        FailCase{"ConditionNobodyAdded", "launch\nexpect banner true\n",
                 "t.scn:2: unknown condition \"banner\""},
        FailCase{"NotInTheBuildList", "load Nowhere\n",
                 "t.scn:1: no scene \"Nowhere\" in the build list"},
        FailCase{"BrokenScene", "load GamePlay\nexpect scene GamePlay\n",
                 "t.scn:1: cannot load GamePlay: GamePlay.json: objects[0].components[0]: "
                 "unknown component type \"Road\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scenario, LogConditionsCountSinceMark) {
  Host host;
  host.w.log().write("Working");
  Outcome o = run(host, R"(mark
expect log 0 "Working"
)");
  EXPECT_EQ(o.status, 0) << o.message;
  // The second script has no mark of its own, and the count still starts at the first one's: the
  // log holds three such lines and two are expected. Without a number the condition also accepts
  // two.
  host.w.log().write("Working");
  host.w.log().write("Working");
  o = run(host, "expect log 2 \"Working\"\nexpect log \"Working\"\nexpect log 0 \"Collide\"\n");
  EXPECT_EQ(o.status, 0) << o.message;
}

}  // namespace
}  // namespace sb
