// The curve and its arc-length table: distances are true distances along the curve, the curve
// goes through its points, and faulty point lists are reported.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/path/spline.h"

using sb::Spline;
using sb::SplineMode;

namespace {

constexpr double kPi = std::numbers::pi;

// A circle of radius r about the origin in XZ as four cubic Bezier pieces (the usual handle
// length 0.5523 r); it stays within 0.03 % of the true circle.
std::vector<glm::vec3> bezierCircle(float r) {
  const float k = 0.5522847f * r;
  return {{r, 0, 0},  {r, 0, k},   {k, 0, r},   {0, 0, r},  {-k, 0, r}, {-r, 0, k},
          {-r, 0, 0}, {-r, 0, -k}, {-k, 0, -r}, {0, 0, -r}, {k, 0, -r}, {r, 0, -k}};
}

std::vector<glm::vec3> circlePoints(float r, int n) {
  std::vector<glm::vec3> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    pts.emplace_back(r * std::cos(a), 0.0f, r * std::sin(a));
  }
  return pts;
}

}  // namespace

// On a circle the angle travelled is distance / radius, so equal distance steps must land on
// equal angle steps wherever the table's samples happen to fall.
TEST(SplineArcLength, EqualDistancesAreEqualAnglesOnACircle) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> points;
    SplineMode mode;
    double lengthTolerance;  // relative: how far the curve itself departs from the circle
  };
  const float r = 60.0f;
  const Case cases[] = {
      {"bezier", bezierCircle(r), SplineMode::Bezier, 3e-4},
      {"catmull-rom", circlePoints(r, 24), SplineMode::CatmullRom, 2e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spline s;
    ASSERT_EQ(s.build(c.points, c.mode, true, 0.5f), "");
    EXPECT_NEAR(s.length(), 2 * kPi * r, 2 * kPi * r * c.lengthTolerance);
    // Uniformity: the angle at each step advances by the same amount, to a few millimetres.
    const double step = s.length() / 240.0;
    double prev = 0.0;
    for (int i = 1; i <= 240; ++i) {
      const glm::vec3 p = s.positionAt(i * step);
      double a = std::atan2(p.z, p.x);
      if (a < prev - 0.1) a += 2 * kPi;
      if (i < 240) {
        EXPECT_NEAR((a - prev) * r, step, 0.01) << "step " << i;
      }
      prev = a;
    }
  }
}

TEST(SplineArcLength, StepsAlongAnUnevenSCurveAreOneUnitApart) {
  // Control points bunched and spread unevenly, Bezier handles of very different lengths (smooth
  // through each anchor): a plain curve parameter would speed up and slow down along these.
  struct Case {
    SplineMode mode;
    std::vector<glm::vec3> points;
  };
  const Case cases[] = {
      {SplineMode::CatmullRom,
       {{0, 0, 0},
        {2, 0, 1},
        {3, 0, 2},
        {20, 0, 30},
        {22, 0, 31},
        {60, 0, 20},
        {61, 0, 20.5f},
        {90, 2, 60}}},
      {SplineMode::Bezier,
       {{0, 0, 0},
        {1, 0, 0.5f},
        {10, 0, 25},
        {20, 0, 30},
        {30, 0, 35},
        {60, 0, 19},
        {61, 0, 20.5f}}},
  };
  for (const Case& c : cases) {
    const SplineMode mode = c.mode;
    const std::vector<glm::vec3>& pts = c.points;
    Spline s;
    const std::string problem = s.build(pts, mode, false, 0.25f);
    ASSERT_FALSE(s.empty()) << problem;
    // A fine walk by distance gives chords of (almost exactly) the step everywhere, several
    // steps within each table step; the total of the chords is the length.
    const double step = 0.02;
    double sum = 0.0;
    glm::vec3 prev = s.positionAt(0.0);
    const int n = static_cast<int>(s.length() / step);
    for (int i = 1; i <= n; ++i) {
      const glm::vec3 p = s.positionAt(i * step);
      const double chord = glm::distance(p, prev);
      ASSERT_NEAR(chord, step, step * 0.01)
          << (mode == SplineMode::Bezier ? "bezier" : "catmull-rom") << " at " << i * step;
      sum += chord;
      prev = p;
    }
    EXPECT_NEAR(sum + (s.length() - n * step), s.length(), s.length() * 1e-4);
  }
}

TEST(SplineShape, CatmullRomGoesThroughEveryPointAndEndsOnTheLast) {
  const std::vector<glm::vec3> pts = {
      {0, 0, 0}, {10, 0, 5}, {20, 1, 0}, {25, 0, -10}, {40, 0, -12}};
  Spline s;
  ASSERT_EQ(s.build(pts, SplineMode::CatmullRom, false, 0.5f), "");
  for (const glm::vec3& p : pts)
    EXPECT_LT(glm::distance(s.positionAt(s.nearestDistance(p)), p), 1e-3f);
  EXPECT_LT(glm::distance(s.positionAt(0.0), pts.front()), 1e-5f);
  EXPECT_LT(glm::distance(s.positionAt(s.length()), pts.back()), 1e-4f);
  // Beyond the ends an open curve clamps.
  EXPECT_LT(glm::distance(s.positionAt(-5.0), pts.front()), 1e-5f);
  EXPECT_LT(glm::distance(s.positionAt(s.length() + 5.0), pts.back()), 1e-4f);
  // The tangent at the start points to the second point's side.
  EXPECT_GT(glm::dot(s.tangentAt(0.0), glm::normalize(pts[1] - pts[0])), 0.9f);
}

TEST(SplineShape, CentripetalCornerStaysCloseToItsPoints) {
  // A sharp hairpin with one short leg: uniform Catmull-Rom would swing out in a loop here.
  const std::vector<glm::vec3> pts = {{0, 0, 0}, {50, 0, 0}, {51, 0, 1}, {0, 0, 2}};
  Spline s;
  ASSERT_EQ(s.build(pts, SplineMode::CatmullRom, false, 0.1f), "");
  for (double d = 0; d <= s.length(); d += 0.1) {
    const glm::vec3 p = s.positionAt(d);
    EXPECT_LT(p.x, 52.0f) << d;
    EXPECT_GT(p.z, -1.0f) << d;
    EXPECT_LT(p.z, 3.0f) << d;
  }
}

TEST(SplineShape, ClosedCurveWrapsDistances) {
  Spline s;
  ASSERT_EQ(s.build(circlePoints(10, 12), SplineMode::CatmullRom, true, 0.5f), "");
  ASSERT_TRUE(s.closed());
  const double len = s.length();
  EXPECT_LT(glm::distance(s.positionAt(len + 3.0), s.positionAt(3.0)), 1e-4f);
  EXPECT_LT(glm::distance(s.positionAt(-3.0), s.positionAt(len - 3.0)), 1e-4f);
  EXPECT_LT(glm::distance(s.positionAt(len), s.positionAt(0.0)), 1e-4f);
}

TEST(SplineShape, FaultyPointListsAreReported) {
  struct Case {
    const char* name;
    std::vector<glm::vec3> points;
    SplineMode mode;
    bool closed;
    bool empty;               // nothing usable is left
    const char* messagePart;  // "" when there is nothing to say
  };
  const Case cases[] = {
      {"no points", {}, SplineMode::CatmullRom, false, true, "at least 2 distinct points, has 0"},
      {"one point twice",
       {{1, 0, 1}, {1, 0, 1}},
       SplineMode::CatmullRom,
       false,
       true,
       "at least 2 distinct points, has 1"},
      {"repeated middle point is merged",
       {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {9, 0, 0}},
       SplineMode::CatmullRom,
       false,
       false,
       ""},
      {"closed with two points",
       {{0, 0, 0}, {5, 0, 0}},
       SplineMode::CatmullRom,
       true,
       false,
       "closed path needs at least 3"},
      {"bezier too short",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       SplineMode::Bezier,
       false,
       true,
       "3n + 1"},
      {"bezier with two surplus",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
       SplineMode::Bezier,
       false,
       false,
       "the last 2 of 6 were left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spline s;
    const std::string problem = s.build(c.points, c.mode, c.closed, 0.5f);
    EXPECT_EQ(s.empty(), c.empty);
    if (*c.messagePart == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.messagePart), std::string::npos) << problem;
    if (c.empty) {
      EXPECT_EQ(s.length(), 0.0);
      EXPECT_EQ(s.positionAt(3.0), glm::vec3(0.0f));
    }
  }
}

TEST(SplineNearest, WindowedSearchAgreesWithTheFullOneAlsoAcrossTheSeam) {
  Spline open, loop;
  std::vector<glm::vec3> pts;
  for (int i = 0; i < 80; ++i)  // a wavy 4 km line
    pts.emplace_back(50.0f * i, 0.0f, 30.0f * std::sin(i * 0.7f));
  ASSERT_EQ(open.build(pts, SplineMode::CatmullRom, false, 0.5f), "");
  ASSERT_EQ(loop.build(circlePoints(100, 16), SplineMode::CatmullRom, true, 0.5f), "");
  for (const Spline* s : {&open, &loop}) {
    for (double d = 1.0; d < s->length(); d += s->length() / 37.0) {
      const glm::vec3 q = s->positionAt(d) + glm::vec3(0.3f, 1.0f, -0.2f);
      const double full = s->nearestDistance(q);
      EXPECT_NEAR(full, d, 0.5);
      EXPECT_NEAR(s->nearestDistance(q, d + 20.0, 40.0), full, 1e-6);
    }
  }
  // A point just past the seam of the loop, with a hint just before it.
  const glm::vec3 q = loop.positionAt(2.0);
  EXPECT_NEAR(loop.nearestDistance(q, loop.length() - 3.0, 10.0), 2.0, 0.01);
}

TEST(SplineTable, AFourKilometreTrackKeepsItsTableNearTheSpacing) {
  std::vector<glm::vec3> pts;
  for (int i = 0; i <= 100; ++i) pts.emplace_back(40.0f * i, 0.0f, 15.0f * std::sin(i * 0.3f));
  Spline s;
  ASSERT_EQ(s.build(pts, SplineMode::CatmullRom, false, 0.5f), "");
  EXPECT_GT(s.length(), 4000.0);
  EXPECT_GE(s.sampleCount(), static_cast<size_t>(s.length() / 0.5));
  EXPECT_LE(s.sampleCount(), static_cast<size_t>(s.length() / 0.5) + 3 * 100 + 1);
}
