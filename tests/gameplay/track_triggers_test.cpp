// The engine's trigger rules: speed warnings, the stop point, wreck points, road vehicles, the
// crossing stop point, and the result scene 2 s after an ending.

#include <gtest/gtest.h>

#include "gameplay_fixture.h"
#include "platform/tween/tween_module.h"

namespace gptest {
namespace {

// A city level being driven with train 0, and the engine's speed warning.
struct TriggerRig {
  // Set-up runs before the warning is handed to the controller, and the warning starts hidden, so
  // a test that finds it active knows that a trigger rule switched it on.
  TriggerRig() {
    s.playCity(2, 0);
    s.begin();
    t = &s.trains[0];
    warning = &s.make("Warning");
    warning->setActive(false);
    t->controller->reduceSpeedText = warning;
  }
  // A volume tagged `tag`, entered by the engine.
  sb::Object& enter(const std::string& tag, float speed) {
    // Calls the controller's enter handler directly instead of moving the train into the volume,
    // so the rule sees exactly the given speed. The volume is returned because some rules hide it,
    // which the tests check.
    sb::Object& v = s.make(tag);
    v.setTag(tag);
    auto* c = v.addComponent<sb::BoxCollider>();
    c->setTrigger(true);
    t->follower->setFollowSpeed(speed);
    t->controller->onTriggerEnter(*c);
    return v;
  }
  // The two pointers below refer to objects owned by this scene and are valid only as long as the
  // rig lives.
  GameScene s;
  Train* t = nullptr;
  sb::Object* warning = nullptr;
};

// Gives single-run tests direct access to the rig's members. Table tests build a separate
// TriggerRig for each case instead, since a stored outcome or a changed body would carry over.
struct Triggers : ::testing::Test, TriggerRig {};

TEST_F(Triggers, SpeedWarningOnlyAboveTenAndOffTwoSecondsLater) {
  s.gm->smoothSpeed = 0.0f;
  enter("ReduceSpeed", 10.0f);
  EXPECT_FALSE(warning->activeSelf());
  enter("ReduceSpeed", 10.5f);
  EXPECT_TRUE(warning->activeSelf());
  // Two seconds are 120 frames at 60 per second. The check at 119 frames finds the warning still
  // on and the one at 121 finds it off, leaving a frame of slack on either side.
  s.frames(119);
  EXPECT_TRUE(warning->activeSelf());
  s.frames(2);
  EXPECT_FALSE(warning->activeSelf());
}

// Inside a zone the stay rule runs every physics step; the warning must be on in every frame
// while the train is too fast (not only until the first TextOff) and go 2 s after it is back
// under the limit.
TEST_F(Triggers, SpeedWarningStaysOnWhileOverTheLimitAndGoesTwoSecondsAfter) {
  s.gm->smoothSpeed = 0.0f;
  sb::Object& zone = enter("ReduceSpeed", 20.0f);
  auto* c = zone.getComponent<sb::BoxCollider>();
  // 240 frames are four seconds, twice the warning's delay, so a timer started on entry and never
  // renewed would hide the text inside this loop.
  for (int i = 0; i < 240; ++i) {
    t->controller->onTriggerStay(*c);
    s.frames(1);
    ASSERT_TRUE(warning->activeSelf()) << "hidden after " << i + 1 << " frames over the limit";
  }
  t->follower->setFollowSpeed(9.0f);
  // The stay rule keeps being called at speed 9 but must no longer renew the delay. After 115
  // frames the text is still due, and the 10 frames that follow bring the total to 125, past the
  // 120 of two seconds.
  for (int i = 0; i < 115; ++i) {
    t->controller->onTriggerStay(*c);
    s.frames(1);
    ASSERT_TRUE(warning->activeSelf()) << "hidden " << i + 1 << " frames after slowing down";
  }
  s.frames(10);
  EXPECT_FALSE(warning->activeSelf());
}

TEST_F(Triggers, StayingInAZoneWarnsOnlyForReduceSpeed) {
  sb::Object& zone = s.make("Zone");
  zone.setTag("StopPoint");
  auto* c = zone.addComponent<sb::BoxCollider>();
  t->follower->setFollowSpeed(30.0f);
  t->controller->onTriggerStay(*c);
  EXPECT_FALSE(warning->activeSelf());
  EXPECT_EQ(s.store.getString("GameOver"), "");
  // The same volume is retagged with the speed left at 30, so the tag alone accounts for the
  // different result.
  zone.setTag("ReduceSpeed");
  t->controller->onTriggerStay(*c);
  EXPECT_TRUE(warning->activeSelf());
}

TEST_F(Triggers, StopPointCompletesAtTenAndFailsAboveAndLoadsTheResultTwoSecondsLater) {
  struct Case {
    float speed;
    const char* outcome;
    bool followerOn;
  };
  // The limit is inclusive: 10 completes and 10.01 fails. Completing switches the follower off and
  // makes the body kinematic, which holds the train; failing leaves the follower running and the
  // body under physics.
  for (Case c : {Case{10.0f, "LevelComplete", false},
                 {0.0f, "LevelComplete", false},
                 {10.01f, "LevelFailed", true}}) {
    SCOPED_TRACE(c.speed);
    TriggerRig f;
    // Starting from a non-kinematic body means that the kinematic state expected after a completed
    // stop must come from the trigger.
    f.t->body->setKinematic(false);
    sb::Object& stop = f.enter("StopPoint", c.speed);
    EXPECT_EQ(f.s.store.getString("GameOver"), c.outcome);
    EXPECT_FALSE(f.s.canvas->activeSelf());
    EXPECT_EQ(f.t->follower->enabled(), c.followerOn);
    EXPECT_EQ(f.t->body->isKinematic(), !c.followerOn);
    EXPECT_TRUE(stop.activeSelf());
    // 118 frames fall just short of the 120 that make two seconds, and 4 more pass them, so the
    // scene change is bracketed from both sides.
    f.s.frames(118);
    EXPECT_EQ(f.s.world.activeSceneName(), "");
    f.s.frames(4);
    EXPECT_EQ(f.s.world.activeSceneName(), "GameOver");
  }
}

TEST_F(Triggers, WreckPointDerailsWithoutTouchingParentsOrPositioners) {
  s.trains[0].controller->poi.emplace_back(&s.make("W0"));
  s.trains[0].controller->poi.emplace_back(&s.make("W1", nullptr, {0, 0, 500}));
  s.trains[0].controller->MoveTrain();
  // Confirms that a move is under way before the wreck; otherwise finding no running tween
  // afterwards would prove nothing.
  ASSERT_TRUE(t->controller->moving());
  sb::Object& wreck = enter("Destroyed", 5.0f);
  EXPECT_FALSE(wreck.activeSelf());
  EXPECT_FALSE(t->controller->moving());
  EXPECT_EQ(s.world.module<sb::TweenModule>()->runningCount(), 0u);
  EXPECT_FALSE(t->body->isKinematic());
  EXPECT_TRUE(t->body->useGravity());
  EXPECT_EQ(t->body->constraints(), 80);
  EXPECT_TRUE(t->engine->child(0)->activeSelf());
  EXPECT_TRUE(t->engine->child(1)->activeSelf());
  EXPECT_TRUE(t->follower->enabled());
  EXPECT_EQ(t->engine->parent(), t->root);
  for (sb::Object* w : t->wagons) {
    EXPECT_EQ(w->parent(), t->root);
    EXPECT_TRUE(w->getComponent<sb::PathPositioner>()->enabled());
    EXPECT_NE(w->getComponent<sb::BoxCollider>(), nullptr);
    EXPECT_NE(w->getComponent<sb::Rigidbody>(), nullptr);
    EXPECT_TRUE(w->child(0)->activeSelf());
  }
  // Bodies are added only to the wagons of the train that was hit, so another train's wagons must
  // still have none.
  for (sb::Object* w : s.trains[1].wagons) EXPECT_EQ(w->getComponent<sb::Rigidbody>(), nullptr);
  EXPECT_EQ(s.store.getString("GameOver"), "LevelFailed");
}

TEST_F(Triggers, RoadVehicleDerailsAndGathersTheWagonsOnTheEngine) {
  sb::Object& car = enter("TrafficCar", 5.0f);
  EXPECT_TRUE(s.gm->isTrainCollided);
  EXPECT_FALSE(car.activeSelf());
  EXPECT_FALSE(t->follower->enabled());
  EXPECT_EQ(t->body->constraints(), 80);
  // Unlike a wreck point, a road vehicle takes the engine off its root, hangs the wagons on it and
  // stops the follower and positioners, so the path no longer places them.
  EXPECT_EQ(t->engine->parent(), nullptr);
  for (sb::Object* w : t->wagons) {
    EXPECT_EQ(w->parent(), t->engine);
    EXPECT_FALSE(w->getComponent<sb::PathPositioner>()->enabled());
    EXPECT_NE(w->getComponent<sb::Rigidbody>(), nullptr);
  }
  EXPECT_EQ(s.store.getString("GameOver"), "LevelFailed");
}

TEST_F(Triggers, ARoadVehicleAfterACompletedStopTurnsTheOutcomeToFailed) {
  enter("StopPoint", 4.0f);
  EXPECT_EQ(s.store.getString("GameOver"), "LevelComplete");
  s.frames(30);
  enter("TrafficCar", 0.0f);
  EXPECT_EQ(s.store.getString("GameOver"), "LevelFailed");
  // 30 frames have already passed, so 95 more make 125 since the stop, enough for its two-second
  // routine. A routine started by the vehicle would need until frame 150, so the first one must
  // have survived.
  s.frames(95);  // the first routine ends the level
  EXPECT_EQ(s.world.activeSceneName(), "GameOver");
}

TEST_F(Triggers, CrossingStopPointCutsToTheCrossingViewOnlyWhenRunFastBeforeItCloses) {
  struct Case {
    float speed;
    bool crossed, acts;
  };
  // One condition fails at a time: speed 3 is too slow, and 3.5 does nothing once the crossing is
  // marked as crossed. Only 3.5 with the mark unset cuts to the crossing camera and hides the
  // volume and canvas.
  for (Case c : {Case{3.0f, false, false}, {3.5f, true, false}, {3.5f, false, true}}) {
    SCOPED_TRACE(c.speed);
    TriggerRig f;
    f.s.city[1].lines->crossAccidentCameraPoint = &f.s.make("CrossCam", nullptr, {7, 8, 9});
    f.s.gm->isCrossed = c.crossed;
    sb::Object& v = f.enter("CrossingStopPoint", c.speed);
    EXPECT_EQ(v.activeSelf(), !c.acts);
    EXPECT_EQ(f.s.canvas->activeSelf(), !c.acts);
    EXPECT_EQ(f.s.camera->parent() == nullptr, c.acts);
    if (c.acts) {
      EXPECT_LT(glm::length(f.s.camera->transform().position() - glm::vec3(7, 8, 9)), 1e-4f);
    }
    EXPECT_EQ(f.s.store.getString("GameOver"), "");
  }
}

TEST_F(Triggers, TheEnginesTriggerMeetsVolumesThroughThePhysics) {
  auto* trigger = t->engine->addComponent<sb::BoxCollider>();
  trigger->setTrigger(true);
  sb::Object& zone = s.make("Zone", nullptr, t->engine->transform().position());
  zone.setTag("ReduceSpeed");
  zone.addComponent<sb::BoxCollider>()->setTrigger(true);
  s.gm->smoothSpeed = 0.0f;
  // Standing still inside the zone uses up the enter event without a warning, so when the speed
  // rises to 12 only the stay rule can switch the text on.
  t->follower->setFollowSpeed(0.0f);
  s.frames(3);
  EXPECT_FALSE(warning->activeSelf());
  t->follower->setFollowSpeed(12.0f);  // stays inside: the stay rule warns
  s.frames(3);
  EXPECT_TRUE(warning->activeSelf());
}

}  // namespace
}  // namespace gptest
