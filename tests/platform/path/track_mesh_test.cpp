// The track and road meshes: well-formed, outward-facing, and standing on the path.

#include <algorithm>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "path_fixture.h"
#include "platform/path/track_mesh.h"

using sbtest::PathWorld;

namespace {

// Every index in range, one normal and colour per vertex, unit normals, and each triangle wound
// so that its geometric normal agrees with its vertices' normal.
void expectWellFormed(const sb::MeshData& m) {
  ASSERT_FALSE(m.empty());
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.colors.size(), m.positions.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 g = glm::cross(b - a, c - a);
    if (glm::length(g) < 1e-8f) continue;
    ASSERT_GT(glm::dot(glm::normalize(g), m.normals[m.indices[t]]), 0.99f) << "triangle " << t / 3;
  }
}

std::set<std::tuple<float, float, float>> coloursOf(const sb::MeshData& m) {
  std::set<std::tuple<float, float, float>> out;
  for (const glm::vec4& c : m.colors) out.insert({c.x, c.y, c.z});
  return out;
}

}  // namespace

TEST(TrackMesh, RailTopsLieOnThePathAndEverythingElseBelow) {
  PathWorld t;
  sb::Path& track = t.makePath({{0, 0, 0}, {100, 0, 0}});
  const sb::TrackMeshStyle style;
  const sb::MeshData m = sb::buildTrackMesh(track, style);
  expectWellFormed(m);
  EXPECT_EQ(coloursOf(m).size(), 3u);  // rails, sleepers, bed

  float top = -1e9f, bottom = 1e9f;
  for (const glm::vec3& p : m.positions) {
    top = std::max(top, p.y);
    bottom = std::min(bottom, p.y);
  }
  EXPECT_NEAR(top, 0.0f, 1e-5f);
  EXPECT_LT(bottom, -style.railHeight - style.sleeperHeight);
  // The highest vertices are the rails, either side of the path at half the gauge.
  for (const glm::vec3& p : m.positions) {
    if (p.y < -1e-4f) continue;
    EXPECT_NEAR(std::abs(p.z), 0.5f * style.gauge, 0.5f * style.railWidth + 1e-4f);
  }
  // Sleepers at their spacing: 100 / 0.8 of them, five faces of four vertices each.
  size_t sleeperVerts = 0;
  for (const glm::vec4& c : m.colors) sleeperVerts += c == style.sleeperColor;
  EXPECT_EQ(sleeperVerts, static_cast<size_t>(100 / style.sleeperSpacing) * 20);
}

TEST(TrackMesh, FollowsACurveInThePathObjectsOwnSpace) {
  PathWorld t;
  sb::Path& curve = t.makePath(sbtest::arcThenStraight(50.0f, 8, 20.0f));
  curve.object().transform().setPosition({1000, 0, 0});  // the mesh stays in local space
  const sb::MeshData m = sb::buildTrackMesh(curve);
  expectWellFormed(m);
  // Every vertex lies within the bed's half width of the (local) curve.
  const sb::TrackMeshStyle style;
  for (size_t i = 0; i < m.positions.size(); i += 7) {
    const glm::vec3 p = m.positions[i];
    const glm::vec3 onCurve = curve.spline().positionAt(curve.spline().nearestDistance(p));
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(onCurve.x, onCurve.z)),
              0.5f * style.bedBottomWidth + 0.05f);
  }
}

TEST(TrackMesh, EmptyPathGivesAnEmptyMesh) {
  PathWorld t;
  sb::Path& none = t.makePath({{3, 0, 3}});
  EXPECT_TRUE(sb::buildTrackMesh(none).empty());
  EXPECT_TRUE(sb::buildRoadMesh(none).empty());
}

TEST(RoadMesh, FlatStripWithADashedLineJustAboveIt) {
  PathWorld t;
  sb::Path& road = t.makePath({{0, 0, 0}, {0, 0, 60}});
  const sb::RoadMeshStyle style;
  const sb::MeshData m = sb::buildRoadMesh(road, style);
  expectWellFormed(m);
  size_t lineVerts = 0;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3 p = m.positions[i];
    EXPECT_LE(std::abs(p.x), 0.5f * style.width + 1e-4f);
    if (m.colors[i] == style.lineColor) {
      ++lineVerts;
      EXPECT_NEAR(p.y, style.lift, 1e-5f);
    } else {
      EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    }
  }
  EXPECT_EQ(lineVerts, 10u * 4);  // 3 m dashes with 3 m gaps on 60 m, starting 1.5 m in
}
