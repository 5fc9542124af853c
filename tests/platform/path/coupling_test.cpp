// Positioners pin wagons; couplings keep them in line behind the engine along the track.

#include <gtest/gtest.h>
#include <cmath>

#include <glm/geometric.hpp>

#include "path_fixture.h"

using sbtest::FakeBody;
using sbtest::PathWorld;

TEST(PathPositioner, PinsItsObjectWhileEnabled) {
  PathWorld t;
  sb::Path& curve = t.makePath(sbtest::arcThenStraight(30.0f, 6, 20.0f));
  sb::Object& wagon = t.world.createObject("Wagon");
  auto* p = wagon.addComponent<sb::PathPositioner>();
  p->setPath(&curve);
  p->setPosition(0.3);
  // At once, before a frame, on the curve and facing along it.
  EXPECT_LT(glm::distance(wagon.transform().position(), curve.positionAt(0.3)), 1e-4f);
  EXPECT_NEAR(glm::dot(wagon.transform().forward(), curve.tangentAt(0.3)), 1.0f, 1e-5f);

  wagon.transform().setPosition({9, 9, 9});  // knocked away: put back next frame
  t.frames(1);
  EXPECT_LT(glm::distance(wagon.transform().position(), curve.positionAt(0.3)), 1e-4f);

  p->setEnabled(false);
  wagon.transform().setPosition({9, 9, 9});
  t.frames(3);
  EXPECT_EQ(wagon.transform().position(), glm::vec3(9, 9, 9));

  // Enabled again but its body falls free: physics keeps it.
  wagon.addComponent<FakeBody>();
  p->setEnabled(true);
  t.frames(3);
  EXPECT_EQ(wagon.transform().position(), glm::vec3(9, 9, 9));
}

// Three wagons on a curve, 12 units apart along the track, whatever the scene order: the first
// wagon is created before the engine it follows, the last after it.
TEST(Coupling, KeepsEachWagonItsDistanceBehindAlongTheCurve) {
  PathWorld t;
  sb::Path& curve = t.makePath(sbtest::arcThenStraight(40.0f, 9, 60.0f));
  sb::Object& engineObject = t.world.createObject("Engine");
  sb::Object& first = t.world.createObject("Wagon1");  // its coupling is added later
  auto* engine = engineObject.addComponent<sb::PathFollower>();
  sb::Coupling& c2 = t.makeWagon(first, 12.0f, "Wagon2");
  first.addComponent<sb::PathPositioner>();
  auto* c1 = first.addComponent<sb::Coupling>();
  c1->setLeader(&engineObject);
  c1->setDistance(12.0f);
  sb::Coupling& c3 = t.makeWagon(c2.object(), 12.0f, "Wagon3");
  engine->setPath(&curve);
  engine->setFollowSpeed(20.0f);
  engine->setStartPosition(0.3);

  const sb::Coupling* wagons[] = {c1, &c2, &c3};
  double lastEngine = -1.0;
  for (int frame = 0; frame < 150; ++frame) {
    t.frames(1);
    const double lead = engine->distance();
    EXPECT_GT(lead, lastEngine);
    lastEngine = lead;
    for (int k = 0; k < 3; ++k) {
      const sb::Object& w = wagons[k]->object();
      const double along = lead - 12.0 * (k + 1);
      EXPECT_NEAR(w.getComponent<sb::PathPositioner>()->distance(), along, 1e-6) << frame;
      ASSERT_LT(glm::distance(w.transform().position(), curve.positionAtDistance(along)), 1e-3f)
          << "wagon " << k + 1 << " frame " << frame;
    }
  }
  // On the bend the wagons sit on the arc: closer to the engine in a straight line than along it.
  t.world.setTimeScale(0.0f);
  engine->setStartPosition(curve.fractionAt(30.0));
  t.frames(1);
  const float chord =
      glm::distance(engineObject.transform().position(), c1->object().transform().position());
  EXPECT_NEAR(chord, 2.0 * 40.0 * std::sin(6.0 / 40.0), 5e-3);  // the chord of a 12-unit arc
}

TEST(Coupling, HoldsItsPlaceBehindALeaderThatStopped) {
  PathWorld t;
  sb::Path& track = t.makePath({{0, 0, 0}, {200, 0, 0}});
  sb::PathFollower& engine = t.makeEngine(track, 10.0f, 0.25);
  sb::Coupling& c1 = t.makeWagon(engine.object(), 15.0f, "Wagon1");
  sb::Coupling& c2 = t.makeWagon(c1.object(), 15.0f, "Wagon2");
  t.frames(60);
  const double stoppedAt = engine.distance();
  EXPECT_NEAR(stoppedAt, 60.0, 1e-3);

  // The engine's follower is switched off and the engine carried away (a tween, a wreck): the
  // wagons stay behind its last place on the track.
  engine.setEnabled(false);
  engine.object().transform().setPosition({500, 0, 500});
  t.frames(60);
  EXPECT_NEAR(c1.object().transform().position().x, stoppedAt - 15.0, 1e-3);
  EXPECT_NEAR(c2.object().transform().position().x, stoppedAt - 30.0, 1e-3);

  // A wagon whose own positioner is off is not moved by its coupling.
  engine.setEnabled(true);
  c2.object().getComponent<sb::PathPositioner>()->setEnabled(false);
  t.frames(60);
  EXPECT_NEAR(c1.object().transform().position().x, stoppedAt + 10.0 - 15.0, 1e-3);
  EXPECT_NEAR(c2.object().transform().position().x, stoppedAt - 30.0, 1e-3);
}

TEST(Coupling, WagonsBunchUpAtTheStartOfAnOpenTrack) {
  PathWorld t;
  sb::Path& track = t.makePath({{0, 0, 0}, {100, 0, 0}});
  sb::PathFollower& engine = t.makeEngine(track, 0.0f, 0.05);
  sb::Coupling& c1 = t.makeWagon(engine.object(), 12.0f);
  t.frames(1);
  EXPECT_DOUBLE_EQ(c1.object().getComponent<sb::PathPositioner>()->distance(), 0.0);
  EXPECT_NEAR(c1.object().transform().position().x, 0.0f, 1e-4f);
}

TEST(Coupling, ALoopOfCouplingsEndsInsteadOfRecursing) {
  PathWorld t;
  sb::Path& track = t.makePath({{0, 0, 0}, {100, 0, 0}});
  sb::Object& a = t.world.createObject("A");
  sb::Coupling& b = t.makeWagon(a, 5.0f, "B");
  a.addComponent<sb::PathPositioner>()->setPath(&track);
  a.getComponent<sb::PathPositioner>()->setPosition(0.5);
  auto* ca = a.addComponent<sb::Coupling>();
  ca->setLeader(&b.object());
  ca->setDistance(5.0f);
  t.frames(3);  // must return; positions are whatever the loop settles on, on the track
  EXPECT_NEAR(a.transform().position().y, 0.0f, 1e-6f);
  EXPECT_NEAR(b.object().transform().position().y, 0.0f, 1e-6f);
}

TEST(Coupling, NegativeDistanceIsStoredAsZero) {
  PathWorld t;
  sb::Object& leader = t.world.createObject("Engine");
  sb::Coupling& c = t.makeWagon(leader, -3.0f);
  EXPECT_EQ(c.distance(), 0.0f);
  t.setField(c, "distance", sb::Value(-1.0f));
  EXPECT_EQ(c.distance(), 0.0f);
}
