// Colliders follow their objects: moved, scaled, re-parented (also under and out of a body),
// and sized to the object's mesh when added at run time.

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/physics/register_types.h"

namespace {

using sbtest::PhysicsWorld;

float distanceAlongZ(PhysicsWorld& t, glm::vec3 from) {
  const auto hit = t.physics->raycast(from, {0, 0, 1}, 1000);
  return hit ? hit->distance : -1.0f;
}

TEST(Colliders, FollowTheirObjectWhenMovedScaledOrReparented) {
  PhysicsWorld t;
  sb::Object& rigA = t.world.createObject("RigA");
  sb::Object& rigB = t.world.createObject("RigB");
  rigB.transform().setPosition({0, 0, 50});
  sb::Object& sign = t.box("Sign", {0, 0, 10}, glm::vec3(2), false, &rigA);
  t.steps(1);
  EXPECT_NEAR(distanceAlongZ(t, {0, 0, 0}), 9.0f, 1e-4f);

  rigA.transform().setPosition({0, 0, 5});  // a parent moved by a tween
  t.steps(1);
  EXPECT_NEAR(distanceAlongZ(t, {0, 0, 0}), 14.0f, 1e-4f);

  rigA.transform().setLocalScale(glm::vec3(2));  // scaled about the parent: centre at z 25
  t.steps(1);
  EXPECT_NEAR(distanceAlongZ(t, {0, 0, 0}), 23.0f, 1e-4f);

  sign.setParent(&rigB, false);  // local pose kept: now 10 ahead of RigB, unscaled
  t.steps(1);
  EXPECT_NEAR(distanceAlongZ(t, {0, 0, 0}), 59.0f, 1e-4f);
  rigB.transform().setPosition({0, 0, 40});
  t.steps(1);
  EXPECT_NEAR(distanceAlongZ(t, {0, 0, 0}), 49.0f, 1e-4f);
}

// A static trigger re-parented under the engine (as wagons are during the junction walk) rides
// with the engine's body: it now counts as a body's collider for the pair rule.
TEST(Colliders, ReparentedUnderABodyJoinsItAndLeavesAgain) {
  PhysicsWorld t;
  sb::Object& engine = t.box("Engine", {0, 0, -20}, glm::vec3(1), false);
  sb::Rigidbody& body = t.body(engine, true);
  sb::Object& wagon = t.box("Wagon", {0, 0, -30}, glm::vec3(1), true);
  sb::Object& zone = t.box("Zone", {0, 0, 0}, glm::vec3(1), true);
  t.steps(1);
  EXPECT_EQ(wagon.getComponent<sb::BoxCollider>()->attachedRigidbody(), nullptr);

  wagon.setParent(&engine);
  wagon.transform().setPosition({0, 0, 0});  // parked in the zone: trigger with trigger
  t.steps(1);
  EXPECT_EQ(wagon.getComponent<sb::BoxCollider>()->attachedRigidbody(), &body);
  EXPECT_EQ(t.log(zone).count("enter Wagon"), 1);

  wagon.setParent(nullptr);  // off the body again: two static triggers do not pair
  t.steps(1);
  EXPECT_EQ(wagon.getComponent<sb::BoxCollider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(t.log(zone).count("stay Wagon"), 1);
  EXPECT_EQ(t.physics->overlapCount(), 0u);
}

TEST(Colliders, AddedAtRunTimeTakeTheMeshBoundsElseAUnitBox) {
  PhysicsWorld t;
  sb::Object& wagon = t.world.createObject("Wagon");
  wagon.addComponent<sbtest::FakeMesh>();
  auto* fitted = wagon.addComponent<sb::BoxCollider>();
  EXPECT_EQ(fitted->center(), glm::vec3(0, 0.75f, 0));
  EXPECT_EQ(fitted->size(), glm::vec3(2, 1.5f, 4));

  sb::Object& bare = t.world.createObject("Bare");
  auto* unit = bare.addComponent<sb::BoxCollider>();
  EXPECT_EQ(unit->center(), glm::vec3(0));
  EXPECT_EQ(unit->size(), glm::vec3(1));

  // Added to an inactive object and sized by code before it wakes: the code's size stays.
  sb::Object& later = t.world.createObject("Later");
  later.setActive(false);
  later.addComponent<sbtest::FakeMesh>();
  auto* sized = later.addComponent<sb::BoxCollider>();
  sized->setSize(glm::vec3(3));
  later.setActive(true);
  EXPECT_EQ(sized->size(), glm::vec3(3));

  // Default rigid body settings.
  auto* rb = wagon.addComponent<sb::Rigidbody>();
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_TRUE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), 0);

  // The fitted box is what the physics uses.
  wagon.transform().setPosition({0, 0, 10});
  const auto hit = t.physics->raycast({0, 0.5f, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, fitted);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);
}

// Components enabled before the module joined the world are picked up on its first step.
TEST(Colliders, ModuleAddedLateFindsThem) {
  sb::MemoryStore store;
  sb::World world(store);
  world.log().setEcho(false);
  sb::registerPhysicsTypes(world.registry());
  sb::Object& o = world.createObject("Early");
  o.addComponent<sb::BoxCollider>();
  o.addComponent<sb::Rigidbody>();
  auto& physics = world.addModule(std::make_unique<sb::PhysicsModule>());
  EXPECT_EQ(physics.colliderCount(), 0u);
  world.frame(sb::World::kFixedStep);
  EXPECT_EQ(physics.colliderCount(), 1u);
  EXPECT_EQ(physics.bodyCount(), 1u);
  EXPECT_LT(o.transform().position().y, 0.0f);
}

}  // namespace
