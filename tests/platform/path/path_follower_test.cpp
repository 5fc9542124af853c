// The path follower: how far it goes in game time, where it stops, what it stores, and when it
// lets physics have its object.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "path_fixture.h"

using sbtest::FakeBody;
using sbtest::PathWorld;

namespace {

// A straight 100-unit track along +X: distance d is the point (d, 0, 0).
sb::Path& straightTrack(PathWorld& t) {
  return t.makePath({{0, 0, 0}, {100, 0, 0}});
}

}  // namespace

TEST(PathFollower, CoversSpeedTimesScaledGameTime) {
  struct Case {
    float timeScale;
    float speed;
    int frames;
    double distance;
  };
  const Case cases[] = {
      {1.0f, 10.0f, 120, 20.0},  // 2 s at 10 per second
      {0.0f, 10.0f, 120, 0.0},   // paused: no game time passes
      {0.5f, 10.0f, 120, 10.0},  // slow motion
      {1.0f, 0.0f, 120, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " speed " << c.speed);
    PathWorld t;
    sb::Path& track = straightTrack(t);
    sb::PathFollower& f = t.makeEngine(track, c.speed);
    t.world.setTimeScale(c.timeScale);
    t.frames(c.frames);
    EXPECT_NEAR(f.distance(), c.distance, 1e-3);
    EXPECT_NEAR(f.fraction(), c.distance / 100.0, 1e-5);
    const sb::Transform& tr = f.object().transform();
    EXPECT_NEAR(tr.position().x, c.distance, 1e-3);
    EXPECT_NEAR(glm::dot(tr.forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);  // facing along +X
  }
}

TEST(PathFollower, StopsAtTheEndAndKeepsItsSpeed) {
  PathWorld t;
  sb::Path& track = straightTrack(t);
  sb::PathFollower& f = t.makeEngine(track, 50.0f, 0.9);
  t.frames(60);  // 50 units of travel, 10 of track left
  EXPECT_DOUBLE_EQ(f.fraction(), 1.0);
  EXPECT_DOUBLE_EQ(f.distance(), track.length());
  EXPECT_FLOAT_EQ(f.followSpeed(), 50.0f);
  EXPECT_NEAR(f.object().transform().position().x, 100.0f, 1e-3f);
}

TEST(PathFollower, GoesRoundAClosedPath) {
  PathWorld t;
  sb::Path& loop = t.makePath({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}});
  loop.setClosed(true);
  const double len = loop.length();
  sb::PathFollower& f = t.makeEngine(loop, static_cast<float>(len), 0.25);
  t.frames(90);  // one and a half laps
  EXPECT_NEAR(f.fraction(), 0.75, 1e-4);
}

TEST(PathFollower, StoresANegativeOrInvalidSpeedAsZero) {
  struct Case {
    float written;
    float stored;
  };
  const Case cases[] = {{-5.0f, 0.0f},
                        {-0.0001f, 0.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                        {3.5f, 3.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    PathWorld t;
    sb::PathFollower& f = t.makeEngine(straightTrack(t), 7.0f);
    f.setFollowSpeed(c.written);
    EXPECT_EQ(f.followSpeed(), c.stored);
    // The scene file and the scenario runner write through the registry: same rule.
    f.setFollowSpeed(7.0f);
    t.setField(f, "followSpeed", sb::Value(c.written));
    EXPECT_EQ(f.followSpeed(), c.stored);
    t.frames(60);
    EXPECT_NEAR(f.distance(), c.stored, 1e-3);
  }
}

TEST(PathFollower, WritingTheStartPositionMovesItThereAtOnce) {
  PathWorld t;
  sb::Path& track = straightTrack(t);
  sb::PathFollower& f = t.makeEngine(track, 10.0f);
  t.frames(30);
  f.setStartPosition(0.5);
  // Before any further frame: the object is already there.
  EXPECT_NEAR(f.object().transform().position().x, 50.0f, 1e-4f);
  EXPECT_DOUBLE_EQ(f.fraction(), 0.5);
  t.frames(60);
  EXPECT_NEAR(f.distance(), 60.0, 1e-3);  // and carries on from there

  // The same through the registry, with the double the level set-up writes.
  t.setField(f, "startPosition", sb::Value(0.25049999356269836));
  EXPECT_DOUBLE_EQ(f.startPosition(), 0.25049999356269836);
  EXPECT_NEAR(f.object().transform().position().x, 25.05f, 1e-3f);

  // Out of range is kept to the path.
  f.setStartPosition(1.7);
  EXPECT_DOUBLE_EQ(f.fraction(), 1.0);
}

TEST(PathFollower, StartPositionWrittenBeforeThePathTakesEffectOnIt) {
  PathWorld t;
  sb::Path& track = straightTrack(t);
  sb::Object& engine = t.world.createObject("Engine");
  auto* f = engine.addComponent<sb::PathFollower>();
  f->setStartPosition(0.25);
  t.frames(1);
  EXPECT_EQ(engine.transform().position(), glm::vec3(0.0f));  // nothing to follow yet
  f->setPath(&track);
  t.frames(1);
  EXPECT_NEAR(engine.transform().position().x, 25.0f, 1e-4f);
}

TEST(PathFollower, DisabledFollowerNeitherMovesNorPoses) {
  PathWorld t;
  sb::PathFollower& f = t.makeEngine(straightTrack(t), 10.0f, 0.1);
  t.frames(10);
  f.setEnabled(false);
  const double at = f.distance();
  f.object().transform().setPosition({0, 5, 0});
  t.frames(60);
  EXPECT_DOUBLE_EQ(f.distance(), at);
  EXPECT_EQ(f.object().transform().position(), glm::vec3(0, 5, 0));
}

TEST(PathFollower, FacesAlongTheCurve) {
  PathWorld t;
  sb::Path& curve = t.makePath(sbtest::arcThenStraight(40.0f, 7, 30.0f));
  sb::PathFollower& f = t.makeEngine(curve, 15.0f);
  for (int i = 0; i < 8; ++i) {
    t.frames(10);
    const sb::Transform& tr = f.object().transform();
    EXPECT_NEAR(glm::dot(tr.forward(), curve.tangentAtDistance(f.distance())), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(tr.up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);  // flat track: stays upright
  }
}

// Physics owns the pose only while the body is dynamic with gravity on.
TEST(PathFollower, HandsItsObjectToPhysicsWhenItsBodyFallsFree) {
  struct Case {
    bool kinematic;
    bool gravity;
    bool followerPoses;
  };
  const Case cases[] = {
      {true, true, true}, {true, false, true}, {false, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kinematic " << c.kinematic << " gravity " << c.gravity);
    PathWorld t;
    sb::PathFollower& f = t.makeEngine(straightTrack(t), 10.0f);
    auto* body = f.object().addComponent<FakeBody>();
    body->isKinematic = true;
    t.frames(30);
    EXPECT_NEAR(f.object().transform().position().x, 5.0f, 1e-3f);

    body->isKinematic = c.kinematic;
    body->useGravity = c.gravity;
    const glm::vec3 thrown(3, 2, 1);  // where "physics" put it
    f.object().transform().setPosition(thrown);
    t.frames(30);
    if (c.followerPoses)
      EXPECT_NEAR(f.object().transform().position().x, 10.0f, 1e-3f);
    else
      EXPECT_EQ(f.object().transform().position(), thrown);
  }
}

TEST(PathFollower, ABodyAddedAtRunTimeTakesOver) {
  PathWorld t;
  sb::PathFollower& f = t.makeEngine(straightTrack(t), 10.0f);
  t.frames(30);
  f.object().addComponent<FakeBody>();  // a derailment adds a default body: dynamic, gravity
  f.object().transform().setPosition({1, 1, 1});
  t.frames(10);
  EXPECT_EQ(f.object().transform().position(), glm::vec3(1, 1, 1));
}
