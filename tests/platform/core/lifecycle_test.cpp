// The lifecycle: waking, enabling, starting, per-frame calls and destroying, in the world's order.

#include <algorithm>

#include <gtest/gtest.h>

#include "test_components.h"

using sbtest::journal;
using sbtest::Recorder;
using sbtest::TestWorld;
using Lines = std::vector<std::string>;

namespace {

const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "quietUpdates": true}]},
  {"name": "B", "components": [{"type": "Recorder", "quietUpdates": true}],
   "children": [{"name": "C", "components": [{"type": "Recorder", "quietUpdates": true}]}]}
]})";

// The journal lines "NAME.CALL" for every name and call, sorted: for passes whose order between
// objects does not matter.
Lines callsOf(const Lines& names, std::initializer_list<const char*> calls) {
  Lines lines;
  for (const std::string& name : names)
    for (const char* call : calls) lines.push_back(name + "." + call);
  std::sort(lines.begin(), lines.end());
  return lines;
}

Lines sortedJournal() {
  Lines lines = journal();
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TEST(Lifecycle, LoadedSceneWakesEverythingBeforeAnyStart) {
  TestWorld t;
  t.load(kTwoObjects);
  EXPECT_EQ(journal(),
            (Lines{"A.awake", "A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
  journal().clear();
  t.frames(1);
  EXPECT_EQ(journal(), (Lines{"A.start", "B.start", "C.start"}));
}

TEST(Lifecycle, StartComesJustBeforeTheFirstUpdateAndOnlyOnce) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  journal().clear();
  t.frames(2);
  // 1/60 s frames: no fixed step in the first frame (0.0167 s < 0.02 s), one in the second.
  EXPECT_EQ(journal(), (Lines{"A.start", "A.update", "A.late", "A.fixed", "A.update", "A.late"}));
}

TEST(Lifecycle, DisabledComponentWakesButStartsOnlyWhenEnabled) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "A", "components": [
    {"type": "Recorder", "enabled": false, "quietUpdates": true}]}]})");
  EXPECT_EQ(journal(), (Lines{"A.awake"}));
  t.frames(3);
  EXPECT_EQ(journal(), (Lines{"A.awake"}));
  t.recorder("A")->setEnabled(true);
  t.frames(1);
  EXPECT_EQ(journal(), (Lines{"A.awake", "A.enable", "A.start"}));
}

TEST(Lifecycle, InactiveObjectWakesWhenActivated) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "P", "active": false, "children": [
    {"name": "A", "components": [{"type": "Recorder", "quietUpdates": true}]}]}]})");
  t.frames(2);
  EXPECT_TRUE(journal().empty());
  sb::Object* p = t.world.findObject("P");
  p->setActive(true);
  EXPECT_EQ(journal(), (Lines{"A.awake", "A.enable"}));
  t.frames(1);
  EXPECT_EQ(journal().back(), "A.start");
}

TEST(Lifecycle, DeactivationStopsCallsAndReactivationDoesNotWakeOrStartAgain) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  t.frames(1);
  sb::Object* a = t.world.findObject("A");
  a->setActive(false);
  journal().clear();
  t.frames(3);
  EXPECT_TRUE(journal().empty());
  a->setActive(true);
  t.frames(1);
  EXPECT_EQ(journal().front(), "A.enable");
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A.start"), 0);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A.awake"), 0);
  EXPECT_EQ(journal()[1], "A.fixed");  // enable, then the frame resumes its calls
}

TEST(Lifecycle, DestroyHappensAtTheEndOfTheFrameWithChildren) {
  TestWorld t;
  t.load(kTwoObjects);
  t.frames(1);
  journal().clear();
  sb::Object* b = t.world.findObject("B");
  sb::Ref<sb::Object> child(t.world.findObject("C"));
  t.world.destroy(*b);
  EXPECT_TRUE(child);  // still there until the frame ends
  EXPECT_TRUE(journal().empty());
  t.frames(1);
  EXPECT_EQ(journal(), (Lines{"B.disable", "B.destroy", "C.disable", "C.destroy"}));
  EXPECT_FALSE(child);
  EXPECT_EQ(t.world.findObject("B"), nullptr);
  EXPECT_NE(t.world.findObject("A"), nullptr);
}

// A destroy asked for from inside a destroy or disable notification is carried out in the same
// frame, and every destroyed component is told once: A goes with its child C, and A's notification
// asks for B (with its child D), which sits before or after A in scene order. E stays.
struct DestroyFromNotification {
  const char* name;
  const char* destroyer;  // the Destroyer's fields, on A
  bool bFirst;            // B before A in scene order
  Lines destroyed;        // the objects destroyed; the others stay
};

class DestroyFromNotifications : public ::testing::TestWithParam<DestroyFromNotification> {};

TEST_P(DestroyFromNotifications, EachDestroyedComponentIsToldOnce) {
  const std::string rec = R"({"type": "Recorder", "quietUpdates": true})";
  const std::string a = R"({"name": "A", "id": "a", "components": [)" + rec +
                        R"(, {"type": "Destroyer", )" + GetParam().destroyer +
                        R"(}], "children": [{"name": "C", "id": "c", "components": [)" + rec +
                        "]}]}";
  const std::string b = R"({"name": "B", "id": "b", "components": [)" + rec +
                        R"(], "children": [{"name": "D", "components": [)" + rec + "]}]}";
  const std::string e = R"({"name": "E", "components": [)" + rec + "]}";
  TestWorld t;
  t.load(R"({"objects": [)" + (GetParam().bFirst ? b + "," + a : a + "," + b) + "," + e + "]}");
  t.frames(1);
  journal().clear();
  t.world.destroy(*t.world.findObject("A"));
  t.frames(1);
  EXPECT_EQ(sortedJournal(), callsOf(GetParam().destroyed, {"disable", "destroy"}));
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    const Lines& gone = GetParam().destroyed;
    const bool destroyed = std::find(gone.begin(), gone.end(), name) != gone.end();
    EXPECT_EQ(t.world.findObject(name) == nullptr, destroyed) << name;
  }
  journal().clear();
  t.frames(1);
  EXPECT_TRUE(journal().empty());
}

const Lines kAThenB = {"A", "B", "C", "D"};
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, DestroyFromNotifications,
    ::testing::Values(
        DestroyFromNotification{"FromOnDestroy", R"("whenDestroyed": {"ref": "b"})", false,
                                kAThenB},
        DestroyFromNotification{"FromOnDestroyOfAnEarlierObject",
                                R"("whenDestroyed": {"ref": "b"})", true, kAThenB},
        DestroyFromNotification{"FromOnDisable", R"("whenDisabled": {"ref": "b"})", false, kAThenB},
        DestroyFromNotification{"FromOnDisableOfAnEarlierObject", R"("whenDisabled": {"ref": "b"})",
                                true, kAThenB},
        DestroyFromNotification{"OfItselfAndItsChildAgain",
                                R"("whenDisabled": {"ref": "a"}, "whenDestroyed": {"ref": "c"})",
                                false,
                                {"A", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lifecycle, ComponentAddedAtRunTimeWakesAtOnce) {
  TestWorld t;
  sb::Object& o = t.world.createObject("R");
  auto* r = o.addComponent<Recorder>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(journal(), (Lines{"R.awake", "R.enable"}));
  r->quietUpdates = true;
  t.frames(1);
  EXPECT_EQ(journal().back(), "R.start");
}

TEST(Lifecycle, ReparentingUnderAnInactiveObjectDisables) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "Off", "active": false},
    {"name": "A", "components": [{"type": "Recorder", "quietUpdates": true}]}]})");
  journal().clear();
  sb::Object* a = t.world.findObject("A");
  a->setParent(t.world.findObject("Off"));
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(journal(), (Lines{"A.disable"}));
}

TEST(Lifecycle, ReparentingKeepsTheWorldPose) {
  TestWorld t;
  t.load(R"({"objects": [
    {"name": "P", "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": 2}},
    {"name": "A", "transform": {"position": [1, 2, 3]}}]})");
  sb::Object* a = t.world.findObject("A");
  a->setParent(t.world.findObject("P"));
  glm::vec3 p = a->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(a->transform().lossyScale().x, 1, 1e-4);
  a->setParent(nullptr, false);
  // Without keeping the pose, the local pose (now relative to P's space) becomes world.
  EXPECT_GT(glm::length(a->transform().position() - glm::vec3(1, 2, 3)), 0.1f);
}

TEST(Lookups, ByTypeInChildrenAndInTheScene) {
  TestWorld t;
  t.load(R"({"objects": [
    {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]},
    {"name": "Root", "children": [
      {"name": "Disabled", "components": [{"type": "Recorder", "enabled": false, "label": "dis"}]},
      {"name": "Deep", "children": [{"name": "Leaf", "components": [{"type": "Recorder", "label": "leaf"}]}]}
    ]}]})");
  sb::Object* root = t.world.findObject("Root");
  EXPECT_EQ(root->getComponent<Recorder>(), nullptr);
  // Depth first, self first, disabled components count for a lookup in children.
  EXPECT_EQ(root->getComponentInChildren<Recorder>()->label, "dis");
  // The scene lookup wants an enabled component on an active object, unless asked otherwise.
  EXPECT_EQ(t.world.findObjectOfType<Recorder>()->label, "leaf");
  EXPECT_EQ(t.world.findObjectOfType<Recorder>(true)->label, "dis");
  t.world.findObject("Off")->setActive(true);
  EXPECT_EQ(t.world.findObjectOfType<Recorder>()->label, "off");
}

// Objects re-parented, or marked to survive scene loads, while their scene wakes (as the survivors
// leave their holder): every object active in the hierarchy still wakes once and starts in the
// first frame, and nothing moved under an inactive object wakes.
struct MovedWhileWaking {
  const char* name;
  const char* leaver;  // the Leaver's fields
  Lines woken;         // the components that wake, in any order
};

class WakeWhileMoving : public ::testing::TestWithParam<MovedWhileWaking> {};

TEST_P(WakeWhileMoving, NoSiblingMissesItsWakeUp) {
  const std::string rec = R"("components": [{"type": "Recorder", "quietUpdates": true}])";
  TestWorld t;
  t.load(R"({"objects": [
    {"name": "Holder", "children": [
      {"name": "First", "components": [{"type": "Leaver", )" +
         std::string(GetParam().leaver) + R"(}]},
      {"name": "Second", "id": "second", )" +
         rec + R"(},
      {"name": "Third", )" +
         rec + R"(}]},
    {"name": "Later", "id": "later", "children": [{"name": "Fourth", )" +
         rec + R"(}]},
    {"name": "Off", "id": "off", "active": false, "children": [{"name": "Fifth", )" +
         rec + R"(}]}
  ]})");
  EXPECT_EQ(sortedJournal(), callsOf(GetParam().woken, {"awake", "enable"}));
  journal().clear();
  t.frames(1);
  EXPECT_EQ(sortedJournal(), callsOf(GetParam().woken, {"start"}));
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, WakeWhileMoving,
    ::testing::Values(
        MovedWhileWaking{"LeavesForTheRoot", R"("survive": false)", {"Second", "Third", "Fourth"}},
        MovedWhileWaking{"LeavesAndSurvives", R"("survive": true)", {"Second", "Third", "Fourth"}},
        MovedWhileWaking{
            "MovesUnderALaterRoot", R"("into": {"ref": "later"})", {"Second", "Third", "Fourth"}},
        MovedWhileWaking{"MovesItsNextSiblingOut",
                         R"("moves": {"ref": "second"}, "survive": true)",
                         {"Second", "Third", "Fourth"}},
        MovedWhileWaking{"MovesALaterRootUnderAnInactiveOne",
                         R"("moves": {"ref": "later"}, "into": {"ref": "off"})",
                         {"Second", "Third"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The survivor marked at wake-up outlives a scene left before its first frame; its holder does not.
TEST(Lifecycle, MarkedToSurviveWhileWakingOutlivesASceneLeftAtOnce) {
  TestWorld t;
  t.load(R"({"objects": [{"name": "Holder", "children": [
    {"name": "First", "components": [{"type": "Leaver", "survive": true},
                                     {"type": "Recorder", "quietUpdates": true}]},
    {"name": "Second", "components": [{"type": "Recorder", "quietUpdates": true}]}]}]})");
  t.load(R"({"objects": [{"name": "Next"}]})", "Next.json");
  EXPECT_NE(t.world.findObject("First"), nullptr);
  EXPECT_EQ(t.world.findObject("Holder"), nullptr);
  EXPECT_EQ(t.world.findObject("Second"), nullptr);
  journal().clear();
  t.frames(1);
  EXPECT_EQ(journal(), (Lines{"First.start"}));
}
