// What the driving cameras show, in a real window: for every train, the chase view on the move
// keeps the line ahead clear of its smoke (the track from 50 to 400 m ahead, a crossing's
// barriers, a junction's wrong branch), frames the engine, and no coach's roof fills the lower
// third of the picture, and a junction's signs pass clear of the camera; after a wrong turn the
// mishap camera keeps the train in view; a hard brake throws dust. Pictures
// are compared with the smoke, or the train, hidden for one more drawing of the same frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/level_watch.h"
#include "gameplay/track_features.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/render/particle_emitter.h"
#include "platform/ui/slider.h"

#include "drive_view.h"
#include "window_shot.h"

namespace {

using smoke::difference;
using smoke::drawnBounds;
using smoke::Drive;
using smoke::findNamed;
using smoke::frames;
using smoke::Rect;
using smoke::screenBox;
using smoke::shareOnScreen;
using smoke::View;

const std::filesystem::path kOut = smoke::picturesIn("views");

smoke::Picture shoot(sb::App& app, const std::string& name) {
  return smoke::shoot(app, kOut / (name + ".png"));
}

// Points the player watches ahead: the track 50 to 400 m on, the barriers and wrong branches
// within 400 m.
std::vector<glm::vec3> lineAhead(Drive& drive) {
  std::vector<glm::vec3> points;
  const sb::Path& path = *drive.follower().path();
  const glm::vec3 at = drive.engine().transform().position();
  const double here = path.distanceAt(path.nearestFraction(at));
  for (double d = 50; d <= 400 && here + d < path.length(); d += 5)
    points.push_back(path.positionAtDistance(here + d) + glm::vec3(0, 0.3f, 0));
  game::LevelLines* level = drive.gm().currentLevel("view test");
  const auto near = [&](glm::vec3 p) { return glm::distance(p, at) < 400.0f; };
  for (sb::Object* barrier : {level->cross1.get(), level->cross2.get()}) {
    glm::vec3 lo, hi;
    if (barrier && drawnBounds(*barrier, lo, hi))
      for (float s : {0.2f, 0.5f, 0.8f})
        if (near(lo + (hi - lo) * s)) points.push_back(lo + (hi - lo) * s);
  }
  std::vector<sb::Object*> branches;
  findNamed(level->object(), "WrongBranch", branches);
  for (sb::Object* b : branches)
    if (auto* p = b->getComponent<sb::Path>())
      for (double d = 0; d < p->length(); d += 10)
        if (near(p->positionAtDistance(d))) points.push_back(p->positionAtDistance(d));
  return points;
}

struct Place {
  const char* name;
  game::TrackFeature::Kind kind;
  double metres;  // before the feature
};

class ChaseView : public ::testing::TestWithParam<int> {};

TEST_P(ChaseView, TheSmokeLeavesTheLineAheadClear) {
  const int train = GetParam();
  Drive drive(train, {1280, 720});
  for (const Place& place : {Place{"junction", game::TrackFeature::Kind::Junction, 160.0},
                             Place{"crossing", game::TrackFeature::Kind::CrossingStop, 120.0}}) {
    drive.runUpTo(place.kind, place.metres, 16.0f, 5.0f);
    const std::string name = "chase" + std::to_string(train) + "-" + place.name;
    const smoke::Picture with = shoot(drive.app(), name);
    std::vector<sb::Object*> plumes;
    findNamed(drive.engine(), "Smoke", plumes);
    const smoke::Picture bare = drive.without(plumes, kOut / (name + "-nosmoke.png"));
    const View v = drive.view();
    size_t seen = 0, covered = 0;
    for (const glm::vec3& p : lineAhead(drive)) {
      const auto px = v.project(p);
      if (!px || !v.inside(*px)) continue;
      ++seen;
      if (difference(with, bare, int(px->x), int(px->y)) > 40) ++covered;
    }
    EXPECT_GE(seen, 20u) << name << ": the line ahead is out of the picture";
    EXPECT_LE(static_cast<double>(covered), 0.03 * static_cast<double>(seen))
        << name << ": " << covered << " of " << seen << " points of the line ahead are covered";
  }
}

// The engine reads as the subject of the picture: it covers at least a quarter as much of it as
// all the coaches behind it, and the coaches cover little of its lower third (the picture drawn
// again without the engine's parts, then without the coaches, tells whose pixels are whose).
TEST_P(ChaseView, FramesTheEngineWithNoRoofFillingTheLowerThird) {
  const int train = GetParam();
  Drive drive(train, {1280, 720});
  drive.runUpTo(game::TrackFeature::Kind::Junction, 200.0, 16.0f, 4.0f);
  const std::string name = "frame" + std::to_string(train);
  const smoke::Picture with = shoot(drive.app(), name);
  const View v = drive.view();
  glm::vec3 lo, hi;
  ASSERT_TRUE(drawnBounds(drive.engine(), lo, hi));
  EXPECT_GE(shareOnScreen(v, screenBox(v, lo, hi)), 0.95) << name << ": the engine is cut off";
  std::vector<sb::Object*> parts;  // the engine's, not the camera riding on it
  for (sb::Object* o : drive.engine().children())
    if (o != drive.gm().mainCamera.get()) parts.push_back(o);
  const smoke::Picture noEngine = drive.without(parts, kOut / (name + "-noengine.png"));
  const std::vector<sb::Object*> wagons = drive.wagons();
  ASSERT_FALSE(wagons.empty());
  const smoke::Picture noWagons = drive.without(wagons, kOut / (name + "-nowagons.png"));
  size_t engine = 0, coaches = 0, roof = 0, lowerThird = 0;
  for (int y = 0; y < v.height; y += 2)
    for (int x = 0; x < v.width; x += 2) {
      const bool coach = difference(with, noWagons, x, y) > 24;
      engine += difference(with, noEngine, x, y) > 24;
      coaches += coach;
      if (y >= v.height * 2 / 3) {
        ++lowerThird;
        roof += coach;
      }
    }
  EXPECT_GE(4 * engine, coaches) << name << ": a small engine far ahead of the coaches (" << engine
                                 << " pixels to their " << coaches << ")";
  EXPECT_LE(static_cast<double>(roof), 0.15 * static_cast<double>(lowerThird))
      << name << ": the coaches fill " << 100 * roof / lowerThird << " % of the lower third";
}

INSTANTIATE_TEST_SUITE_P(EveryTrain, ChaseView, ::testing::Range(0, 4));

TEST(MishapView, AWrongTurnKeepsTheTrainInView) {
  Drive drive(0, {1280, 720});
  drive.gm().trainSlider->setValue(16.0f);
  auto* watch = drive.app().world().findObjectOfType<game::LevelWatch>();
  ASSERT_NE(watch, nullptr);
  for (int i = 0; i < 60 * 120 && watch->shown().empty(); ++i) frames(drive.app(), 1);
  ASSERT_FALSE(watch->shown().empty());
  frames(drive.app(), 100);
  const smoke::Picture with = shoot(drive.app(), "mishap");
  std::vector<sb::Object*> train = drive.wagons();
  train.push_back(&drive.engine());
  const smoke::Picture bare = drive.without(train, kOut / "mishap-notrain.png");
  const View v = drive.view();
  glm::vec3 lo, hi;
  ASSERT_TRUE(drawnBounds(drive.engine(), lo, hi));
  const Rect box = screenBox(v, lo, hi);
  EXPECT_GE(shareOnScreen(v, box), 0.8) << "the engine is out of the mishap view";
  // Unoccluded: most of the engine's box changes when the train is hidden.
  size_t changed = 0, all = 0;
  for (int y = std::max(int(box.lo.y), 0); y < std::min(int(box.hi.y), v.height); ++y)
    for (int x = std::max(int(box.lo.x), 0); x < std::min(int(box.hi.x), v.width); ++x, ++all)
      if (difference(with, bare, x, y) > 24) ++changed;
  EXPECT_GE(all, static_cast<size_t>(0.002 * v.width * v.height)) << "the engine is tiny";
  EXPECT_GE(static_cast<double>(changed), 0.4 * static_cast<double>(all))
      << "the engine is hidden: " << changed << " of " << all << " pixels of its box show it";
}

}  // namespace

namespace {

// A hard brake at speed throws dust from the wheels, seen in the chase view; slow, or with the
// brake let go, the dust settles.
TEST(BrakeDust, AHardBrakeAtSpeedThrowsDustFromTheWheels) {
  Drive drive(1, {1280, 720});
  drive.runUpTo(game::TrackFeature::Kind::Junction, 300.0, 20.0f, 2.0f);
  std::vector<sb::Object*> dust;
  findNamed(drive.engine(), "BrakeDust", dust);
  ASSERT_FALSE(dust.empty());
  const auto particles = [&] {
    size_t n = 0;
    for (sb::Object* o : dust) n += o->getComponent<sb::ParticleEmitter>()->count();
    return n;
  };
  EXPECT_EQ(particles(), 0u) << "no dust while running";
  drive.gm().BrakeButtonDown();
  frames(drive.app(), 30);
  EXPECT_GT(particles(), 10u);
  const smoke::Picture with = shoot(drive.app(), "brake-dust");
  const smoke::Picture bare = drive.without(dust, kOut / "brake-nodust.png");
  size_t changed = 0;
  for (int y = 0; y < with.height; y += 2)
    for (int x = 0; x < with.width; x += 2) changed += difference(with, bare, x, y) > 12;
  EXPECT_GT(changed, 200u) << "the dust does not show";
  drive.gm().BrakeButtonUp();
  frames(drive.app(), 150);
  EXPECT_EQ(particles(), 0u) << "the dust settles once the brake is let go";
}

}  // namespace

namespace {

// The distance from `p` to the box lo..hi (0 inside it).
float distanceToBox(glm::vec3 p, glm::vec3 lo, glm::vec3 hi) {
  return glm::distance(p, glm::clamp(p, lo, hi));
}

// The junction's arrow signs stand beside the line, and the chase camera rides beside and above
// the train: driving past them, no sign comes near the camera or covers much of the picture, and
// little of its lower third, where the driving controls are, for every train. Where a sign's
// screen box is at its largest, the picture is drawn again without the signs to count the
// pixels they cover.
TEST_P(ChaseView, JunctionSignsPassClearOfTheCamera) {
  const int train = GetParam();
  Drive drive(train, {640, 360});
  std::vector<sb::Object*> signs;
  findNamed(drive.level(), "JunctionSign", signs);
  ASSERT_FALSE(signs.empty());
  const auto junction = drive.featureAt(game::TrackFeature::Kind::Junction);
  ASSERT_TRUE(junction);
  drive.runUpTo(game::TrackFeature::Kind::Junction, 300.0, 20.0f, 0.5f);
  float nearest = 1e9f;
  double largestBox = 0.0, covered = 0.0, coveredLow = 0.0;
  const std::string name = "junction-sign" + std::to_string(train);
  while (drive.follower().distance() < *junction - 40.0) {
    frames(drive.app(), 3);
    const View v = drive.view();
    double box = 0.0;
    for (sb::Object* sign : signs) {
      glm::vec3 lo, hi;
      ASSERT_TRUE(drawnBounds(*sign, lo, hi));
      nearest = std::min(nearest, distanceToBox(v.eye, lo, hi));
      const Rect r = screenBox(v, lo, hi);
      box = std::max(box, r.area() * shareOnScreen(v, r));
    }
    if (box <= largestBox) continue;
    largestBox = box;
    const smoke::Picture with = shoot(drive.app(), name);
    const smoke::Picture bare = drive.without(signs, kOut / (name + "-nosigns.png"));
    size_t all = 0, low = 0;
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x)
        if (difference(with, bare, x, y) > 24) {
          ++all;
          low += y >= v.height * 2 / 3;
        }
    const double pixels = static_cast<double>(v.width) * v.height;
    covered = std::max(covered, all / pixels);
    coveredLow = std::max(coveredLow, low / pixels);
  }
  std::printf("train %d: nearest %.1f m, covers %.4f, in the lower third %.4f\n", train, nearest,
              covered, coveredLow);
  EXPECT_GE(nearest, 12.0f) << "a junction sign passes " << nearest << " m from the camera";
  EXPECT_LE(covered, 0.01) << "a junction sign covers " << 100 * covered << " % of the picture";
  EXPECT_LE(coveredLow, 0.003) << "a junction sign covers " << 100 * coveredLow
                               << " % of the picture's lower third";
}

}  // namespace
