// The city's roads as the chase view shows them, in a real window of every landscape shape a phone
// has (4:3 to 21:9), at the Low and the High tier: with the train standing at a few places along
// a level, every road within the view's reach reads as asphalt on the picture, not as the grass
// it is laid on. Each road's own path (the curve its mesh is built along) is sampled along both
// lane centres (the centre line's dashes left out) and projected into the picture as the renderer
// projects it; a point is judged where nothing drawn stands between it and the eye (a building,
// a car, the train: each element's box is tested against the line of sight) and the road is wide
// enough there to hold the pixel. The HUD is hidden for the shot: only the 3D view is judged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "gameplay/game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_writer.h"
#include "platform/render/static_meshes.h"
#include "platform/ui/slider.h"

#include "drive_view.h"
#include "window_shot.h"

namespace {

using smoke::Drive;
using smoke::Picture;
using smoke::View;

// The landscape shapes: a small phone's 4:3, 16:9, 19.5:9 and 21:9 at 360 px high (4:3 at the
// narrowest 640 px), and a 20:9 phone's 915x412.
struct Shape {
  const char* name;
  glm::ivec2 size;
};
constexpr Shape kShapes[] = {{"4x3", {640, 480}},
                             {"16x9", {640, 360}},
                             {"19.5x9", {780, 360}},
                             {"20x9", {915, 412}},
                             {"21x9", {840, 360}}};

// A place along a level's line where the train stands for the pictures.
struct Place {
  const char* name;
  double metres;  // from the train's start, or (negative) before the level's first junction
};
struct LevelCase {
  const char* name;
  int level;
  std::vector<Place> places;
};

// A road as drawn: the path its mesh is built along.
struct Road {
  const sb::Path* path;
  std::string name;
};

void roadsUnder(sb::Object& o, std::vector<Road>& out) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components())
    if (auto* r = dynamic_cast<const sb::MeshRenderer*>(c.get()))
      if (r->mesh == "road" && r->path.get()) out.push_back({r->path.get(), o.name()});
  for (sb::Object* child : o.children()) roadsUnder(*child, out);
}

// What may stand in a line of sight: each drawn element as the unit box (-0.5..0.5) in its own
// space (round shapes by their box), kept as the matrix from world space into that space. The
// ground's plane, tracks and roads are left out: they lie under the roads' points, not before them.
void occludersUnder(const sb::Object& o, std::vector<glm::mat4>& out) {
  if (!o.activeInHierarchy()) return;
  const glm::mat4 world = o.transform().localToWorld();
  for (const auto& c : o.components()) {
    if (auto* r = dynamic_cast<const sb::MeshRenderer*>(c.get())) {
      glm::vec3 lo, hi;
      if (r->enabled() && r->mesh != "road" && r->mesh != "track" && r->localBounds(lo, hi))
        out.push_back(glm::inverse(glm::scale(glm::translate(world, (lo + hi) * 0.5f),
                                              glm::max(hi - lo, glm::vec3(1e-3f)))));
    } else if (auto* s = dynamic_cast<const sb::StaticMeshes*>(c.get())) {
      if (!s->enabled()) continue;
      for (size_t i = 0; i < s->count(); ++i)
        if (s->shapeOf(i) != "plane") out.push_back(glm::inverse(world * s->localMatrix(i)));
    }
  }
  for (const sb::Object* child : o.children()) occludersUnder(*child, out);
}

// Whether the segment a..b (world) passes through the unit box of `toBox` before reaching b.
bool blocks(const glm::mat4& toBox, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 p = glm::vec3(toBox * glm::vec4(a, 1.0f));
  const glm::vec3 d = glm::vec3(toBox * glm::vec4(b, 1.0f)) - p;
  float enter = 0.0f, leave = 0.995f;  // the far end itself may touch a box it lies on
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-9f) {
      if (std::abs(p[k]) > 0.5f) return false;
      continue;
    }
    float t0 = (-0.5f - p[k]) / d[k], t1 = (0.5f - p[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// Grass as the ground is drawn: green above both red and blue (asphalt is grey, a little blue).
bool grassy(const Picture& p, glm::ivec2 at) {
  const uint8_t* c = &p.rgb[(static_cast<size_t>(at.y) * p.width + at.x) * 3];
  return c[1] > c[0] + 6 && c[1] > c[2] + 6;
}

struct RoadCount {
  int seen = 0, grass = 0;
  std::vector<glm::ivec2> grassAt;  // pixels of the points that read as grass
};

// Lane-centre points of `road` within `reach` of the eye that the picture shows unhidden and at
// least 3 px across, counted as seen; those that read as grass, counted as grass.
RoadCount judge(const View& v, const Picture& p, const Road& road,
                const std::vector<glm::mat4>& occluders, float reach) {
  RoadCount n;
  const sb::Path& path = *road.path;
  for (double d = 1.0; d < path.length() - 1.0; d += 2.0) {
    const glm::vec3 c = path.positionAtDistance(d), t = path.tangentAtDistance(d);
    const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), t));
    for (float lane : {-1.5f, 1.5f}) {
      const glm::vec3 q = c + across * lane;
      if (glm::distance(q, v.eye) > reach) continue;
      const auto px = v.project(q), a = v.project(q - across * 0.75f),
                 b = v.project(q + across * 0.75f);
      if (!px || !a || !b || !v.inside(*px) || glm::distance(*a, *b) < 3.0f) continue;
      if (std::any_of(occluders.begin(), occluders.end(),
                      [&](const glm::mat4& box) { return blocks(box, v.eye, q); }))
        continue;
      ++n.seen;
      if (grassy(p, glm::ivec2(*px))) {
        ++n.grass;
        n.grassAt.emplace_back(*px);
      }
    }
  }
  return n;
}

// `p` with a red cross on each of `points`, for a failure's picture.
void writeMarked(Picture p, const std::vector<glm::ivec2>& points, const std::string& png) {
  for (const glm::ivec2 c : points)
    for (int k = -3; k <= 3; ++k)
      for (const glm::ivec2 q : {c + glm::ivec2(k, k), c + glm::ivec2(k, -k)})
        if (q.x >= 0 && q.y >= 0 && q.x < p.width && q.y < p.height) {
          uint8_t* px = &p.rgb[(static_cast<size_t>(q.y) * p.width + q.x) * 3];
          px[0] = 255;
          px[1] = px[2] = 0;
        }
  std::string error;
  EXPECT_TRUE(sb::writePng(png, p.width, p.height, p.rgb, error)) << error;
}

const char* tierName(int tier) {
  return tier == 1 ? "Low" : tier == 2 ? "Medium" : "High";
}

class RoadView : public ::testing::TestWithParam<std::tuple<LevelCase, int>> {};

TEST_P(RoadView, EveryRoadInViewReadsAsAsphalt) {
  const auto& [lc, tier] = GetParam();
  Drive drive(lc.level % 4, kShapes[0].size, "City", lc.level, tier);
  std::vector<Road> roads;
  roadsUnder(drive.level(), roads);
  ASSERT_FALSE(roads.empty());
  std::vector<sb::Object*> hud;
  for (const char* canvas : {"DrivingCanvas", "NoticeCanvas", "PauseCanvas"})
    if (sb::Object* o = drive.app().world().findObject(canvas)) hud.push_back(o);
  sb::PathFollower& f = drive.follower();
  const double start = f.distance();
  drive.gm().trainSlider->setValue(0.0f);
  for (const Place& place : lc.places) {
    double at = start + place.metres;
    if (place.metres < 0) {
      const auto junction = drive.featureAt(game::TrackFeature::Kind::Junction);
      ASSERT_TRUE(junction) << lc.name << " has no junction";
      at = *junction + place.metres;
    }
    f.setFollowSpeed(0.0f);
    f.setStartPosition(f.path()->fractionAt(at));
    smoke::frames(drive.app(), 90);
    std::vector<glm::mat4> occluders;
    occludersUnder(drive.level(), occluders);
    occludersUnder(drive.engine(), occluders);
    for (sb::Object* w : drive.wagons()) occludersUnder(*w, occluders);
    for (const Shape& shape : kShapes) {
      std::string error;
      ASSERT_TRUE(smoke::sizeWindow(drive.app(), shape.size, error)) << error;
      smoke::frames(drive.app(), 2);
      const std::string name =
          std::string(lc.name) + "-" + tierName(tier) + "-" + place.name + "-" + shape.name;
      const Picture p = drive.without(hud, smoke::picturesIn("roads") / (name + ".png"));
      const View v = drive.view();
      std::vector<glm::ivec2> grass;
      for (const Road& road : roads) {
        const RoadCount n = judge(v, p, road, occluders, 250.0f);
        if (n.seen < 8) continue;
        std::printf("%s %s: %d of %d grass\n", name.c_str(), road.name.c_str(), n.grass, n.seen);
        EXPECT_LE(n.grass, n.seen / 10) << name << ": " << n.grass << " of " << n.seen
                                        << " points of the " << road.name << " read as grass";
        if (n.grass > n.seen / 10) grass.insert(grass.end(), n.grassAt.begin(), n.grassAt.end());
      }
      if (!grass.empty())
        writeMarked(p, grass, (smoke::picturesIn("roads") / (name + "-grass.png")).string());
    }
  }
}

const LevelCase kLevels[] = {
    {"City1",
     1,
     {{"start", 0.0}, {"20m", 20.0}, {"40m", 40.0}, {"60m", 60.0}, {"junction", -120.0}}},
    {"City7", 7, {{"start", 0.0}, {"40m", 40.0}, {"junction", -120.0}}},
};

INSTANTIATE_TEST_SUITE_P(CityLevels, RoadView,
                         ::testing::Combine(::testing::ValuesIn(kLevels), ::testing::Values(1, 3)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  tierName(std::get<1>(info.param));
                         });

}  // namespace
