// Animators: a crossing barrier lowered by "IsDown", lamps blinking, and nothing at all while the
// animator is disabled.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/anim_module.h"
#include "platform/anim/animator.h"
#include "platform/anim/register_types.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace {

struct AnimWorld {
  AnimWorld() {
    world.log().setEcho(false);
    sb::registerAnimTypes(world.registry());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(sbtest::kFrame);
  }
  // Loads the fixture; the test fails with the loader's messages when it does not load.
  void load(const char* json) {
    std::string errors;
    ASSERT_TRUE(world.loadSceneText(json, "Crossing.json", &errors)) << errors;
  }
  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};
  sb::AnimModule& anims = world.addModule(std::make_unique<sb::AnimModule>());
};

// A barrier whose arm swings from upright (0°) to across the road (90° about Z) in 2 s; the
// animator starts disabled, as the levels place it.
const char* kBarrier = R"({"objects": [
  {"name": "Barrier", "components": [{"type": "Animator", "enabled": false,
    "parameter": "IsDown", "target": {"ref": "arm"}, "duration": 2.0,
    "offPosition": [0, 1, 0], "offRotation": [0, 0, 0],
    "onPosition": [0, 0.8, 0], "onRotation": [0, 0, 90]}],
   "children": [{"name": "Arm", "id": "arm", "transform": {"position": [0, 1, 0]}}]}
]})";

float angleZ(const sb::Object& o) {
  return glm::degrees(glm::eulerAngles(o.transform().localRotation()).z);
}

}  // namespace

TEST(Animator, LowersTheBarrierWhileIsDownIsTrue) {
  AnimWorld t;
  t.load(kBarrier);
  sb::Object* barrier = t.world.findObject("Barrier");
  sb::Object* arm = t.world.findObject("Arm");
  auto* anim = barrier->getComponent<sb::Animator>();
  anim->setEnabled(true);  // the crossing starts
  t.frames(60);
  EXPECT_NEAR(angleZ(*arm), 0.0f, 1e-4f);  // still up: IsDown is false

  anim->setBool("IsDown", true);
  t.frames(60);  // half way in time; eased, so half way in angle too at the middle
  EXPECT_NEAR(angleZ(*arm), 45.0f, 0.5f);
  t.frames(60);
  EXPECT_NEAR(angleZ(*arm), 90.0f, 1e-3f);
  EXPECT_NEAR(arm->transform().localPosition().y, 0.8f, 1e-6f);
  t.frames(60);
  EXPECT_NEAR(angleZ(*arm), 90.0f, 1e-3f);  // stays down

  anim->setBool("IsDown", false);
  t.frames(120);
  EXPECT_NEAR(angleZ(*arm), 0.0f, 1e-3f);
}

TEST(Animator, DisabledAnimatorDoesNothingButKeepsItsParameters) {
  AnimWorld t;
  t.load(kBarrier);
  sb::Object* arm = t.world.findObject("Arm");
  auto* anim = t.world.findObject("Barrier")->getComponent<sb::Animator>();
  // The arm is authored slightly off the "off" pose: a disabled animator must not touch it.
  arm->transform().setLocalPosition({0, 1.1f, 0});
  anim->setBool("IsDown", true);
  t.frames(180);
  EXPECT_EQ(arm->transform().localPosition(), glm::vec3(0, 1.1f, 0));
  EXPECT_NEAR(angleZ(*arm), 0.0f, 1e-6f);
  EXPECT_TRUE(anim->getBool("IsDown"));

  // Once enabled it acts on the value set meanwhile: the arm goes straight to "down".
  anim->setEnabled(true);
  t.frames(1);
  EXPECT_NEAR(angleZ(*arm), 90.0f, 1e-3f);

  // Switched off half way back up, it leaves the arm where it is.
  anim->setBool("IsDown", false);
  t.frames(60);
  const float halfway = angleZ(*arm);
  anim->setEnabled(false);
  t.frames(120);
  EXPECT_FLOAT_EQ(angleZ(*arm), halfway);
}

TEST(Animator, BlinksItsLampsWhileTheParameterHolds) {
  AnimWorld t;
  t.load(R"({"objects": [
    {"name": "Lights", "components": [{"type": "Animator", "blinkParameter": "Flash",
      "blinkTargets": [{"ref": "left"}, {"ref": "right"}], "blinkPeriod": 1.0}],
     "children": [{"name": "Left", "id": "left"}, {"name": "Right", "id": "right"}]}
  ]})");
  sb::Object* left = t.world.findObject("Left");
  sb::Object* right = t.world.findObject("Right");
  auto* anim = t.world.findObject("Lights")->getComponent<sb::Animator>();
  t.frames(10);
  EXPECT_TRUE(left->activeSelf());  // not flashing yet: the scene's state stands
  EXPECT_TRUE(right->activeSelf());

  anim->setBool("Flash", true);
  // Half a period each: left first, then right, alternating.
  const bool expectLeft[] = {true, false, true, false};
  for (int half = 0; half < 4; ++half) {
    t.frames(half == 0 ? 1 : 30);
    SCOPED_TRACE(half);
    EXPECT_EQ(left->activeSelf(), expectLeft[half]);
    EXPECT_EQ(right->activeSelf(), !expectLeft[half]);
  }
  anim->setBool("Flash", false);
  t.frames(1);
  EXPECT_FALSE(left->activeSelf());
  EXPECT_FALSE(right->activeSelf());
}

TEST(Animator, AnUndeclaredParameterIsLoggedAndStillKept) {
  AnimWorld t;
  t.load(kBarrier);
  auto* anim = t.world.findObject("Barrier")->getComponent<sb::Animator>();
  anim->setBool("IsDwon", true);
  EXPECT_EQ(t.world.log().countSinceMark(
                "Animator on 'Barrier': no parameter \"IsDwon\" is declared; kept anyway"),
            1u);
  EXPECT_TRUE(anim->getBool("IsDwon"));
  EXPECT_FALSE(anim->getBool("IsDown"));
  // The scene binding form sets the declared one silently.
  anim->type().op("SetTrue")->call(*anim, sb::Value(std::string("IsDown")));
  EXPECT_TRUE(anim->getBool("IsDown"));
  EXPECT_EQ(t.world.log().total(), 1u);
}

TEST(Animator, ADestroyedBarrierIsDroppedAndItsDestroyedTargetNeverMovesTheBase) {
  AnimWorld t;
  t.load(kBarrier);
  sb::Object* barrier = t.world.findObject("Barrier");
  auto* anim = barrier->getComponent<sb::Animator>();
  anim->setEnabled(true);
  t.frames(1);
  t.world.destroy(*t.world.findObject("Arm"));
  anim->setBool("IsDown", true);
  t.frames(60);
  EXPECT_EQ(barrier->transform().localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(barrier->transform().localRotation(), glm::quat(1, 0, 0, 0));
  t.world.destroy(*barrier);
  t.frames(2);
  EXPECT_EQ(t.anims.animatorCount(), 0u);
}
