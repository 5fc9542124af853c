// Ray casts: the nearest collider within reach, triggers included, unnormalised directions.

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using sbtest::PhysicsWorld;

struct RayCase {
  const char* name;
  glm::vec3 origin, direction;
  float maxDistance;
  const char* hit;  // nullptr: nothing
  float distance;
};

// A row along +z: a trigger marker at z = 5, a wall at z = 10, a disabled box at z = 2 and a box
// on an inactive object at z = 3.
TEST(Raycast, NearestColliderWithinReach) {
  PhysicsWorld t;
  t.box("Marker", {0, 0, 5}, glm::vec3(1), true);
  t.box("Wall", {0, 0, 10}, {4, 4, 1});
  t.box("Disabled", {0, 0, 2}, glm::vec3(1)).getComponent<sb::BoxCollider>()->setEnabled(false);
  t.box("Inactive", {0, 0, 3}, glm::vec3(1)).setActive(false);
  t.steps(1);
  const RayCase cases[] = {
      {"first of two, trigger included", {0, 0, 0}, {0, 0, 1}, 100, "Marker", 4.5f},
      {"direction not normalised", {0, 0, 0}, {0, 0, 7}, 100, "Marker", 4.5f},
      {"short of the first", {0, 0, 0}, {0, 0, 1}, 4.4f, nullptr, 0},
      {"beside the marker, onto the wall", {1.5f, 0, 0}, {0, 0, 1}, 100, "Wall", 9.5f},
      {"from inside the marker", {0, 0, 5}, {0, 0, 1}, 100, "Wall", 4.5f},
      {"away from everything", {0, 0, 0}, {0, 0, -1}, 100, nullptr, 0},
      {"sideways share in the direction",
       {-9.5f, 0, 0},
       {1, 0, 1},
       100,
       "Wall",
       9.5f * glm::sqrt(2.0f)},
      {"no direction", {0, 0, 0}, {0, 0, 0}, 100, nullptr, 0},
  };
  for (const RayCase& c : cases) {
    const auto hit = t.physics->raycast(c.origin, c.direction, c.maxDistance);
    if (!c.hit) {
      EXPECT_FALSE(hit) << c.name << ": hit " << hit->collider->object().name();
      continue;
    }
    ASSERT_TRUE(hit) << c.name;
    EXPECT_EQ(hit->collider->object().name(), c.hit) << c.name;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
    const glm::vec3 expected = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::distance(hit->point, expected), 0.0f, 1e-4f) << c.name;
  }
}

// A ray sees objects where they are now, not where the last step left them.
TEST(Raycast, SeesObjectsMovedSinceTheLastStep) {
  PhysicsWorld t;
  sb::Object& wall = t.box("Wall", {0, 0, 10}, {4, 4, 1});
  t.steps(1);
  wall.transform().setPosition({0, 0, 20});
  auto hit = t.physics->raycast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19.5f, 1e-4f);
  sb::Object& added = t.box("Added", {0, 0, 3}, glm::vec3(1));
  hit = t.physics->raycast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), &added);
}

}  // namespace
