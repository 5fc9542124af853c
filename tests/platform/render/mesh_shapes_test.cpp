// The procedural shapes: closed shapes have consistent outward normals and no holes, counts and
// bounds match the unit-size contract.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/geometric.hpp>

#include "platform/render/mesh_shapes.h"

namespace sb {
namespace {

using Edge = std::tuple<long, long, long, long, long, long>;

long q(float v) {
  return std::lround(v * 10000.0f);
}

// Directed edges keyed by rounded positions: in a closed, consistently wound mesh every edge
// a->b has exactly one partner b->a.
std::map<Edge, int> directedEdges(const MeshData& m) {
  std::map<Edge, int> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      glm::vec3 a = m.positions[m.indices[t + k]], b = m.positions[m.indices[t + (k + 1) % 3]];
      ++edges[{q(a.x), q(a.y), q(a.z), q(b.x), q(b.y), q(b.z)}];
    }
  return edges;
}

struct ShapeCase {
  const char* name;
  int segments;
  bool closed;
  size_t vertices, indices;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, CountsBoundsWindingAndClosure) {
  const ShapeCase& c = GetParam();
  MeshData m;
  ASSERT_TRUE(makeShape(c.name, c.segments, m));
  EXPECT_EQ(m.positions.size(), c.vertices);
  EXPECT_EQ(m.indices.size(), c.indices);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());

  glm::vec3 lo, hi, slo, shi;
  ASSERT_TRUE(meshBounds(m, lo, hi));
  ASSERT_TRUE(shapeBounds(c.name, slo, shi));
  // The reported bounds hold the mesh; with a multiple of four segments the mesh reaches them.
  const bool reaches = c.segments % 4 == 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(lo[k], slo[k] - 1e-5f) << c.name << " axis " << k;
    EXPECT_LE(hi[k], shi[k] + 1e-5f) << c.name << " axis " << k;
    if (!reaches) continue;
    EXPECT_NEAR(lo[k], slo[k], 1e-4f) << c.name << " axis " << k;
    EXPECT_NEAR(hi[k], shi[k], 1e-4f) << c.name << " axis " << k;
  }

  for (size_t t = 0; t < m.indices.size(); t += 3) {
    glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
              d = m.positions[m.indices[t + 2]];
    glm::vec3 face = glm::cross(b - a, d - a);
    ASSERT_GT(glm::length(face), 1e-7f) << c.name << ": degenerate triangle " << t / 3;
    for (int k = 0; k < 3; ++k) {
      glm::vec3 n = m.normals[m.indices[t + k]];
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
      EXPECT_GT(glm::dot(face, n), 0.0f) << c.name << ": triangle " << t / 3 << " wound inwards";
    }
    if (c.closed) {
      glm::vec3 centroid = (a + b + d) / 3.0f;
      EXPECT_GT(glm::dot(face, centroid), 0.0f) << c.name << ": face points inwards";
    }
  }

  if (c.closed) {
    auto edges = directedEdges(m);
    for (const auto& [e, count] : edges) {
      auto [ax, ay, az, bx, by, bz] = e;
      auto back = edges.find({bx, by, bz, ax, ay, az});
      ASSERT_EQ(count, 1) << c.name << ": edge used twice in one direction";
      ASSERT_NE(back, edges.end()) << c.name << ": open edge";
      ASSERT_EQ(back->second, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"box", 0, true, 24, 36},
                      // side: (16 + 1) × 2; two caps of 1 + 16
                      ShapeCase{"cylinder", 16, true, 34 + 34, 16 * 6 + 2 * 16 * 3},
                      ShapeCase{"cylinder", 3, true, 8 + 8, 3 * 6 + 2 * 3 * 3},
                      // side: 3 per segment; one cap
                      ShapeCase{"cone", 12, true, 36 + 13, 12 * 3 + 12 * 3},
                      // (8 + 1) × (4 + 1); the pole rows lose one triangle per quad
                      ShapeCase{"sphere", 8, true, 45, (4 * 8 * 2 - 2 * 8) * 3},
                      ShapeCase{"plane", 0, false, 4, 6},
                      // (4 + 1) × (4 + 1) shared corners, two triangles a square
                      ShapeCase{"grid", 4, false, 25, 4 * 4 * 6}),
    [](const auto& info) {
      return std::string(info.param.name) + std::to_string(info.param.segments);
    });

TEST(Shapes, UnknownNamesAreRefusedAndSegmentsClamped) {
  MeshData m;
  EXPECT_FALSE(makeShape("pyramid", 8, m));
  EXPECT_FALSE(makeShape("track", 8, m));  // built from a path, not here
  glm::vec3 lo, hi;
  EXPECT_FALSE(shapeBounds("pyramid", lo, hi));
  EXPECT_FALSE(meshBounds(MeshData{}, lo, hi));
  // Fewer than three segments would make a flat cylinder: three is the least.
  EXPECT_EQ(makeCylinder(1).indices.size(), makeCylinder(3).indices.size());
  EXPECT_EQ(makePlane().normals[0], glm::vec3(0, 1, 0));
}

}  // namespace
}  // namespace sb
