// Rigid bodies: falling and resting, frozen axes, who owns the pose, bodies let loose at run
// time (the derailment), and the checks on the values scenes and code set.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "physics_fixture.h"

namespace {

using sbtest::PhysicsWorld;

// A ground slab whose top face is at y = 0, long enough along z for a derailed train to slide.
sb::Object& ground(PhysicsWorld& t) {
  return t.box("Ground", {0, -0.5f, 0}, {40, 1, 400});
}

TEST(Bodies, DynamicBodyFallsAndRestsOnTheGround) {
  PhysicsWorld t;
  ground(t);
  sb::Object& crate = t.box("Crate", {0, 4, 0}, glm::vec3(1));
  sb::Rigidbody& body = t.body(crate, false);
  ASSERT_TRUE(body.ownsPose());
  t.steps(10);
  const float early = crate.transform().position().y;
  EXPECT_LT(early, 4.0f);  // falling
  EXPECT_GT(early, 3.5f);  // 0.2 s of free fall is about 0.2 m
  t.steps(140);
  const float rest = crate.transform().position().y;
  EXPECT_NEAR(rest, 0.5f, 0.05f);  // resting on the slab
  t.steps(50);
  EXPECT_NEAR(crate.transform().position().y, rest, 1e-3f);  // and staying there
}

// A kinematic body, and a dynamic body without gravity, follow their transform and never fall.
TEST(Bodies, BodiesWithoutPoseOwnershipFollowTheirTransform) {
  struct Case {
    const char* name;
    bool kinematic, gravity;
  };
  for (const Case c : {Case{"kinematic", true, true}, Case{"no gravity", false, false}}) {
    PhysicsWorld t;
    ground(t);
    sb::Object& engine = t.box("Engine", {0, 2, 0}, glm::vec3(1));
    sb::Rigidbody& body = t.body(engine, c.kinematic, c.gravity);
    EXPECT_FALSE(body.ownsPose()) << c.name;
    for (int i = 1; i <= 20; ++i) {
      engine.transform().setPosition({0, 2, 0.25f * i});
      t.steps(1);
      EXPECT_EQ(engine.transform().position(), glm::vec3(0, 2, 0.25f * i)) << c.name;
    }
  }
}

// A box dropped flat onto a 30° ramp tips over and slides unless its axes are frozen.
TEST(Bodies, ConstraintsHoldTheFrozenAxes) {
  struct Case {
    const char* name;
    int constraints;
    int rotationHeld;  // the whole rotation stays as it started (1), changes (0), either (-1)
    bool uprightHeld;  // the up axis stays vertical (no turn about x or z)
    bool xHeld;        // the x position stays
  };
  const Case cases[] = {
      {"free", 0, 0, false, false},
      {"no rotation about x and z (80)", 80, -1, true, false},
      {"no rotation (112)", 112, 1, true, false},
      {"no rotation, no x movement (114)", 114, 1, true, true},
  };
  for (const Case& c : cases) {
    PhysicsWorld t;
    sb::Object& ramp = t.box("Ramp", {0, 0, 0}, {20, 1, 6});
    ramp.transform().setRotation(glm::quat(glm::radians(glm::vec3(0, 0, 30))));
    sb::Object& crate = t.box("Crate", {0, 3, 0}, glm::vec3(1));
    const glm::quat start = glm::quat(glm::radians(glm::vec3(0, 20, 0)));
    crate.transform().setRotation(start);
    t.body(crate, false, true, c.constraints);
    t.steps(100);
    const glm::quat end = crate.transform().rotation();
    const float turned = glm::degrees(glm::angle(glm::normalize(glm::inverse(start) * end)));
    const float tilt = glm::degrees(
        glm::acos(glm::clamp(glm::dot(end * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
    const float x = crate.transform().position().x;
    EXPECT_LT(crate.transform().position().y, 2.0f) << c.name << ": it fell";
    if (c.rotationHeld == 1) {
      EXPECT_LT(turned, 0.01f) << c.name;
    }
    if (c.rotationHeld == 0) {
      EXPECT_GT(turned, 5.0f) << c.name;
    }
    if (c.uprightHeld) {
      EXPECT_LT(tilt, 0.01f) << c.name;
    } else {
      EXPECT_GT(tilt, 5.0f) << c.name;
    }
    if (c.xHeld) {
      EXPECT_NEAR(x, 0.0f, 1e-4f) << c.name;
    } else {
      EXPECT_GT(std::abs(x), 0.2f) << c.name << ": slid down the ramp";
    }
  }
}

// The derailment: the engine's kinematic body is let loose (kinematic off, gravity on, 80) and
// each wagon, a child of the engine, gets a box collider and a default rigid body at run time.
TEST(Bodies, DerailedTrainFallsOffTheTrackAndComesToRest) {
  PhysicsWorld t;
  ground(t);
  sb::Object& engine = t.box("Engine", {0, 3, 0}, {1, 1, 3});
  sb::Rigidbody& engineBody = t.body(engine, true);
  std::vector<sb::Object*> wagons;
  for (int i = 0; i < 3; ++i) {
    sb::Object& w = t.world.createObject("Wagon" + std::to_string(i), &engine);
    w.transform().setPosition({0, 3, -4.5f * (i + 1)});
    w.addComponent<sbtest::FakeMesh>();  // bounds: 2 × 1.5 × 4, bottom at its origin
    wagons.push_back(&w);
  }
  for (int i = 1; i <= 10; ++i) {  // driven along by its follower
    engine.transform().setPosition({0, 3, 0.2f * i});
    t.steps(1);
  }
  EXPECT_NEAR(wagons[0]->transform().position().y, 3.0f, 1e-5f);

  engineBody.setKinematic(false);
  engineBody.setUseGravity(true);
  engineBody.setConstraints(80);
  for (sb::Object* w : wagons) {
    auto* box = w->addComponent<sb::BoxCollider>();
    EXPECT_EQ(box->size(), glm::vec3(2, 1.5f, 4));
    EXPECT_EQ(box->center(), glm::vec3(0, 0.75f, 0));
    auto* body = w->addComponent<sb::Rigidbody>();
    EXPECT_TRUE(body->ownsPose());
  }
  t.steps(1);
  for (sb::Object* w : wagons)
    EXPECT_EQ(w->getComponent<sb::BoxCollider>()->attachedRigidbody(),
              w->getComponent<sb::Rigidbody>());
  t.steps(200);
  // The engine kept some of its speed (0.2 m a step) and came down; it is still upright.
  EXPECT_GT(engine.transform().position().z, 2.5f);
  EXPECT_NEAR(engine.transform().position().y, 0.5f, 0.1f);
  EXPECT_GT(glm::dot(engine.transform().up(), glm::vec3(0, 1, 0)), 0.999f);
  for (sb::Object* w : wagons) EXPECT_NEAR(w->transform().position().y, 0.0f, 0.1f) << w->name();
}

// A driven (kinematic) body shoves the crates in its way: one there from the start, one that
// arrives while it is already driving, and one that arrives after an earlier crate's body was
// destroyed. A kinematic body has nothing to touch until a dynamic one exists, which the step
// must not take to mean it never will.
TEST(Bodies, ADrivenBodyPushesCratesWhenEverTheyArrive) {
  struct Case {
    const char* name;
    int arriveAfter;    // steps of driving before the crate is made
    bool earlierCrate;  // a crate destroyed before the pushed one arrives
  };
  const Case cases[] = {
      {"there from the start", 0, false},
      {"arrives while driving", 20, false},
      {"arrives after another left", 20, true},
  };
  for (const Case& c : cases) {
    PhysicsWorld t;
    ground(t);
    sb::Object& pusher = t.box("Pusher", {0, 0.5f, 0}, glm::vec3(1));
    t.body(pusher, true);
    sb::Object* earlier = nullptr;
    if (c.earlierCrate) {
      earlier = &t.box("Earlier", {5, 0.5f, 0}, glm::vec3(1));
      t.body(*earlier, false);
    }
    sb::Object* crate = nullptr;
    for (int i = 1; i <= 80; ++i) {
      if (i == c.arriveAfter / 2 && earlier) t.world.destroy(*earlier);
      if (i == c.arriveAfter + 1) {
        crate = &t.box("Crate", {0, 0.5f, 4}, glm::vec3(1));
        t.body(*crate, false);
      }
      pusher.transform().setPosition({0, 0.5f, 0.1f * i});
      t.steps(1);
    }
    ASSERT_NE(crate, nullptr) << c.name;
    const float pusherZ = pusher.transform().position().z;
    EXPECT_GT(crate->transform().position().z, pusherZ + 0.9f) << c.name << ": pushed ahead";
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.1f) << c.name;
  }
}

// A body that physics owns can still be put somewhere by code (a restart): it goes there.
TEST(Bodies, MovingAnOwnedBodyByItsTransformTeleportsIt) {
  PhysicsWorld t;
  ground(t);
  sb::Object& crate = t.box("Crate", {0, 0.5f, 0}, glm::vec3(1));
  t.body(crate, false);
  t.steps(20);
  crate.transform().setPosition({5, 3, 5});
  t.steps(1);
  EXPECT_NEAR(crate.transform().position().x, 5.0f, 1e-4f);
  EXPECT_GT(crate.transform().position().y, 2.9f);
  t.steps(150);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST(Bodies, BadValuesAreLoggedAndIgnored) {
  PhysicsWorld t;
  sb::Object& o = t.box("Crate", {0, 0, 0}, glm::vec3(2));
  sb::Rigidbody& body = t.body(o, false);
  auto* box = o.getComponent<sb::BoxCollider>();
  body.setMass(3);
  body.setConstraints(112);
  const uint64_t before = t.world.log().total();
  body.setMass(0);
  body.setMass(-1);
  body.setConstraints(1);
  body.setConstraints(128 + 16);
  box->setSize({1, -1, 1});
  EXPECT_EQ(t.world.log().total() - before, 5u);
  EXPECT_EQ(body.mass(), 3.0f);
  EXPECT_EQ(body.constraints(), 112);
  EXPECT_EQ(box->size(), glm::vec3(2));
  const std::vector<std::string> lines = t.world.log().recent();
  EXPECT_NE(lines.back().find("BoxCollider on \"Crate\""), std::string::npos) << lines.back();
}

// Scene files set the same fields by name; loading another scene takes every Bullet object away.
TEST(Bodies, SceneFieldsAndSceneLoads) {
  PhysicsWorld t;
  std::string errors;
  ASSERT_TRUE(t.world.loadSceneText(R"({"objects": [
      {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Engine", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0]},
                      {"type": "Rigidbody", "mass": 2.5, "isKinematic": true, "useGravity": true,
                        "constraints": 112}]}]})",
                                    "GamePlay", &errors))
      << errors;
  sb::Object* engine = t.world.findObject("Engine");
  ASSERT_NE(engine, nullptr);
  auto* body = engine->getComponent<sb::Rigidbody>();
  auto* box = engine->getComponent<sb::BoxCollider>();
  EXPECT_EQ(body->mass(), 2.5f);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(body->constraints(), 112);
  EXPECT_TRUE(box->isTrigger());
  EXPECT_EQ(box->size(), glm::vec3(1));  // authored centre, so no fitting
  t.steps(2);
  EXPECT_EQ(t.physics->colliderCount(), 2u);
  EXPECT_EQ(t.physics->bodyCount(), 1u);
  EXPECT_EQ(box->attachedRigidbody(), body);
  ASSERT_TRUE(t.world.loadSceneText(R"({"objects": []})", "GameOver", &errors)) << errors;
  EXPECT_EQ(t.physics->colliderCount(), 0u);
  EXPECT_EQ(t.physics->bodyCount(), 0u);
  t.steps(2);
}

}  // namespace
