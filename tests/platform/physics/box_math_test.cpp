// The exact box tests behind trigger overlaps and ray casts.

#include "platform/physics/box_math.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

namespace {

using sb::OrientedBox;

OrientedBox makeBox(glm::vec3 center, glm::vec3 half, glm::vec3 eulerDegrees = glm::vec3(0.0f)) {
  OrientedBox b;
  b.center = center;
  b.halfExtents = half;
  b.rotation = glm::quat(glm::radians(eulerDegrees));
  return b;
}

struct OverlapCase {
  const char* name;
  OrientedBox a, b;
  bool overlap;
};

TEST(BoxMath, OverlapTable) {
  const glm::vec3 unit(0.5f);
  const OverlapCase cases[] = {
      {"same place", makeBox({0, 0, 0}, unit), makeBox({0, 0, 0}, unit), true},
      {"apart along x", makeBox({0, 0, 0}, unit), makeBox({1.01f, 0, 0}, unit), false},
      {"touching faces", makeBox({0, 0, 0}, unit), makeBox({1.0f, 0, 0}, unit), true},
      {"one inside the other", makeBox({0, 0, 0}, glm::vec3(5)), makeBox({1, 1, 1}, unit), true},
      // The AABBs of these overlap, the boxes do not: a 45° diamond beside a box's corner.
      {"diamond off a corner", makeBox({0, 0, 0}, unit), makeBox({1.2f, 1.2f, 0}, unit, {0, 0, 45}),
       false},
      {"diamond into a face", makeBox({0, 0, 0}, unit), makeBox({1.1f, 0, 0}, unit, {0, 0, 45}),
       true},
      // Two edges crossing at right angles, one above the other: only the cross product of the
      // edges (world y, no face axis of either box) separates them.
      {"crossed edges apart", makeBox({0, 0, 0}, unit, {0, 0, 45}),
       makeBox({0, 1.45f, 0}, unit, {45, 0, 0}), false},
      {"crossed edges meeting", makeBox({0, 0, 0}, unit, {0, 0, 45}),
       makeBox({0, 1.35f, 0}, unit, {45, 0, 0}), true},
      {"long thin plank through a box", makeBox({0, 0, 0}, {10, 0.05f, 0.05f}, {0, 30, 0}),
       makeBox({3, 0, -1.7f}, unit), true},
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(sb::boxesOverlap(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(sb::boxesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

TEST(BoxMath, AabbEnclosesRotatedBox) {
  glm::vec3 min, max;
  makeBox({1, 2, 3}, glm::vec3(0.5f), {0, 45, 0}).aabb(min, max);
  const float r = 0.5f * glm::sqrt(2.0f);
  EXPECT_NEAR(min.x, 1 - r, 1e-5f);
  EXPECT_NEAR(max.z, 3 + r, 1e-5f);
  EXPECT_NEAR(min.y, 1.5f, 1e-5f);
  EXPECT_NEAR(max.y, 2.5f, 1e-5f);
}

struct RayCase {
  const char* name;
  glm::vec3 origin, direction;
  float maxDistance;
  bool hit;
  float distance;
  glm::vec3 normal;
};

TEST(BoxMath, RayTable) {
  const OrientedBox box = makeBox({0, 0, 10}, glm::vec3(1));
  const float d45 = glm::sqrt(0.5f);
  const RayCase cases[] = {
      {"straight on", {0, 0, 0}, {0, 0, 1}, 100, true, 9, {0, 0, -1}},
      {"too short", {0, 0, 0}, {0, 0, 1}, 8.9f, false, 0, {}},
      {"just long enough", {0, 0, 0}, {0, 0, 1}, 9, true, 9, {0, 0, -1}},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, false, 0, {}},
      {"passing beside", {1.5f, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
      {"from inside", {0, 0, 10}, {0, 0, 1}, 100, false, 0, {}},
      {"from above, downwards", {0, 5, 10}, {0, -1, 0}, 100, true, 4, {0, 1, 0}},
      {"slanted onto the side", {-5, 0, 6}, {d45, 0, d45}, 100, true, 4 / d45, {-1, 0, 0}},
  };
  for (const RayCase& c : cases) {
    float distance = -1;
    glm::vec3 normal(0.0f);
    const bool hit = sb::rayHitsBox(box, c.origin, c.direction, c.maxDistance, distance, normal);
    EXPECT_EQ(hit, c.hit) << c.name;
    if (!hit || !c.hit) continue;
    EXPECT_NEAR(distance, c.distance, 1e-4f) << c.name;
    EXPECT_NEAR(glm::distance(normal, c.normal), 0.0f, 1e-5f) << c.name;
  }
}

TEST(BoxMath, RayMeetsRotatedBoxOnItsTurnedFace) {
  // A box turned 45° about y presents an edge to a ray along z: the edge is nearer than a face.
  const OrientedBox box = makeBox({0, 0, 10}, glm::vec3(1), {0, 45, 0});
  float distance;
  glm::vec3 normal;
  ASSERT_TRUE(sb::rayHitsBox(box, {0, 0, 0}, {0, 0, 1}, 100, distance, normal));
  EXPECT_NEAR(distance, 10 - glm::sqrt(2.0f), 1e-4f);
}

}  // namespace
