// Merging static geometry: per material kind and chunk, in world space, colours baked.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/frustum.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/static_batcher.h"

namespace sb {
namespace {

glm::mat4 at(glm::vec3 p, glm::vec3 scale = glm::vec3(1.0f)) {
  return glm::scale(glm::translate(glm::mat4(1.0f), p), scale);
}

TEST(StaticBatcher, MergesColoursTogetherAndKeepsEmissiveApart) {
  const MeshData box = makeBox();
  std::vector<BatchSource> sources = {
      {&box, at({0, 0, 0}), {1, 0, 0, 1}, false},
      {&box, at({5, 0, 0}), {0, 1, 0, 1}, false},
      {&box, at({10, 2, 0}, glm::vec3(2.0f)), {0, 0, 1, 1}, false},
      {&box, at({3, 4, 0}), {1, 1, 0, 1}, true},
  };
  auto batches = StaticBatcher(200.0f).build(sources);
  ASSERT_EQ(batches.size(), 2u);
  const StaticBatch& lit = batches[0];
  const StaticBatch& glow = batches[1];
  EXPECT_FALSE(lit.emissive);
  EXPECT_TRUE(glow.emissive);
  EXPECT_EQ(lit.members, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(glow.members, (std::vector<uint32_t>{3}));
  EXPECT_EQ(lit.mesh.indices.size(), 3 * box.indices.size());
  EXPECT_EQ(lit.mesh.positions.size(), 3 * box.positions.size());
  // World space: from the first box's left face to the scaled box's right face.
  EXPECT_NEAR(lit.min.x, -0.5f, 1e-5f);
  EXPECT_NEAR(lit.max.x, 11.0f, 1e-5f);
  EXPECT_NEAR(lit.max.y, 3.0f, 1e-5f);
  // Each box's colour rides on its own vertices.
  ASSERT_EQ(lit.mesh.colors.size(), lit.mesh.positions.size());
  EXPECT_EQ(lit.mesh.colors.front(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(lit.mesh.colors[box.positions.size()], glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(lit.mesh.colors.back(), glm::vec4(0, 0, 1, 1));
  for (uint32_t i : lit.mesh.indices) ASSERT_LT(i, lit.mesh.positions.size());
}

TEST(StaticBatcher, SplitsByChunkAndSkipsEmptyMeshes) {
  const MeshData box = makeBox();
  const MeshData empty;
  std::vector<BatchSource> sources = {
      {&box, at({10, 0, 10}), glm::vec4(1), false},  {&box, at({-10, 0, 10}), glm::vec4(1), false},
      {&box, at({150, 0, 10}), glm::vec4(1), false}, {&empty, at({0, 0, 0}), glm::vec4(1), false},
      {nullptr, at({0, 0, 0}), glm::vec4(1), false},
  };
  auto batches = StaticBatcher(100.0f).build(sources);
  // Chunks of 100 m: x in -100..0, 0..100 and 100..200.
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].chunkX, -1);
  EXPECT_EQ(batches[1].chunkX, 0);
  EXPECT_EQ(batches[2].chunkX, 1);
  size_t members = 0;
  for (const auto& b : batches) members += b.members.size();
  EXPECT_EQ(members, 3u);
}

TEST(StaticBatcher, BakedNormalsFollowRotationAndNonUniformScale) {
  const MeshData box = makeBox();
  glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(4, 1, 1));
  MeshData out;
  StaticBatcher::bake({&box, m, glm::vec4(1), false}, out);
  for (const glm::vec3& n : out.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  glm::vec3 lo, hi;
  meshBounds(out, lo, hi);
  EXPECT_NEAR(hi.z - lo.z, 4.0f, 1e-4f);  // the long axis turned from X to Z
  EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
}

TEST(StaticBatcher, SectionsAreTheLongestRunsOfTrianglesWithinTheirSize) {
  // Boxes of 2 m in this order, sections of at most 50 m: the first three fit in one, the fourth
  // is too far off in X and the fifth in Z; then a box 300 m long.
  const MeshData box = makeBox();
  struct Place {
    glm::vec3 at, scale;
  } places[] = {{{0, 0, 0}, glm::vec3(2)},   {{20, 0, 40}, glm::vec3(2)},
                {{40, 5, 10}, glm::vec3(2)}, {{60, 0, 0}, glm::vec3(2)},
                {{60, 0, 60}, glm::vec3(2)}, {{0, 0, 0}, {1, 1, 300}}};
  MeshData merged;
  for (const Place& p : places)
    StaticBatcher::bake({&box, at(p.at, p.scale), glm::vec4(1), false}, merged);
  const std::vector<MeshSection> sections = StaticBatcher::section(merged, 50.0f);

  const uint32_t perBox = static_cast<uint32_t>(box.indices.size());
  const uint32_t boxes[] = {3, 1, 1};  // boxes in each of the first sections
  ASSERT_GT(sections.size(), 3u);
  uint32_t next = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const MeshSection& s = sections[i];
    EXPECT_EQ(s.firstIndex, next) << i;
    next += s.indexCount;
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (uint32_t k = s.firstIndex; k < s.firstIndex + s.indexCount; ++k) {
      lo = glm::min(lo, merged.positions[merged.indices[k]]);
      hi = glm::max(hi, merged.positions[merged.indices[k]]);
    }
    EXPECT_EQ(s.min, lo) << i;
    EXPECT_EQ(s.max, hi) << i;
    if (i < 3) {
      EXPECT_EQ(s.indexCount, boxes[i] * perBox) << i;
    } else {
      // The long box's faces: a triangle longer than a section is one on its own.
      EXPECT_TRUE(s.indexCount == 3 || (hi.z - lo.z <= 50.0f && hi.x - lo.x <= 50.0f)) << i;
      EXPECT_GE(s.firstIndex, 5 * perBox) << i;
    }
  }
  EXPECT_EQ(next, merged.indices.size());
  EXPECT_EQ(merged.indices, [&] {
    MeshData again;
    for (const Place& p : places)
      StaticBatcher::bake({&box, at(p.at, p.scale), glm::vec4(1), false}, again);
    return again.indices;
  }()) << "the triangles keep their order";

  // The batches `build` returns come in sections.
  std::vector<BatchSource> sources;
  for (const Place& p : places) sources.push_back({&box, at(p.at, p.scale), glm::vec4(1), false});
  for (const StaticBatch& b : StaticBatcher(200.0f).build(sources)) {
    ASSERT_FALSE(b.sections.empty());
    EXPECT_EQ(b.sections.back().firstIndex + b.sections.back().indexCount, b.mesh.indices.size());
  }
}

TEST(Frustum, CullsBoxesBehindAndBesideTheCamera) {
  glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) *
                 glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  Frustum f(vp);
  struct Case {
    glm::vec3 centre;
    bool visible;
  } cases[] = {{{0, 0, 20}, true},   {{0, 0, -20}, false},   {{200, 0, 20}, false},
               {{0, 0, 600}, false}, {{0, 0, 499.6f}, true}, {{12, 0, 20}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(f.intersects(c.centre - glm::vec3(1), c.centre + glm::vec3(1)), c.visible)
        << c.centre.x << "," << c.centre.z;
}

}  // namespace
}  // namespace sb
