// Scenery components: junction triggers and their events, the speed sign, the timed hide, the
// way-point walker, the three cameras and the wheels' turn.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/camear_follow.h"
#include "gameplay/change_path.h"
#include "gameplay/item_event.h"
#include "gameplay/off.h"
#include "gameplay/reduce_speed_indicator.h"
#include "gameplay/smooth_follow.h"
#include "gameplay/train_camera.h"
#include "gameplay/way_points.h"
#include "gameplay/wheel_spin.h"
#include "gameplay_fixture.h"

namespace gptest {
namespace {

// An event binding that activates or deactivates `target`.
sb::Binding toggles(sb::Object& target, bool activate) {
  sb::Binding b;
  // Names an object and the state to give it, with no operation. The physics test below shows the
  // other form, a component and one of its operations.
  b.targetObject = &target;
  b.activate = activate;
  return b;
}

// Gives the trigger tests a collider to pass straight to onTriggerEnter, so that they need neither
// overlapping boxes nor a physics step.
sb::Collider& tagged(BareWorld& w, const std::string& tag) {
  sb::Object& o = w.make(tag + "Thing");
  o.setTag(tag);
  return *o.addComponent<sb::BoxCollider>();
}

TEST(ChangePath, FiresItsEventForEveryTrainEntryUnlessExecuted) {
  struct Case {
    const char* tag;
    bool executed;
    size_t fires;
  };
  for (Case c : {Case{"Train", false, 2}, {"Train", true, 0}, {"TrafficCar", false, 0}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.executed ? " executed" : ""));
    BareWorld w;
    sb::Object& junction = w.make("Junction");
    auto* cp = junction.addComponent<game::ChangePath>();
    // The event sits on the same object as the trigger component, which is given no reference to
    // it.
    auto* ev = junction.addComponent<game::ItemEvent>();
    ev->eventExecuted = c.executed;
    sb::Object& marker = w.make("Marker");
    // Each firing hides the counter; the loop shows it again before the next entry.
    sb::Object& counter = w.make("Counter", &marker);
    ev->InteractEvent.add(toggles(counter, false));
    sb::Collider& other = tagged(w, c.tag);
    size_t fired = 0;
    for (int i = 0; i < 2; ++i) {
      counter.setActive(true);
      // The second pass repeats the entry: a train that enters twice fires twice, so firing does
      // not itself set eventExecuted.
      cp->onTriggerEnter(other);
      fired += !counter.activeSelf();
    }
    EXPECT_EQ(fired, c.fires);
    // The line is logged for each train entry even when the event is marked executed, so it counts
    // entries, not firings.
    EXPECT_EQ(w.logCount("Collide"), std::string(c.tag) == "Train" ? 2u : 0u);
  }
}

TEST(ChangePath, CallsTheBoundJunctionHandlerThroughThePhysics) {
  GameScene s;
  s.playCity(1, 0);
  s.begin();
  s.city[0].lines->requiredLeftTurn = true;
  Train& t = s.trains[0];
  t.engine->addComponent<sb::BoxCollider>()->setTrigger(true);
  // The junction is placed right on the engine, so the two boxes overlap from the first physics
  // step.
  sb::Object& junction = s.make("Junction", nullptr, t.engine->transform().position());
  junction.addComponent<sb::BoxCollider>()->setTrigger(true);
  junction.addComponent<game::ChangePath>();
  auto* ev = junction.addComponent<game::ItemEvent>();
  sb::Binding b;
  b.target = sb::Ref<sb::Component>(s.gm);
  // The operation is looked up by its name, so renaming LeftStops breaks this binding at run time
  // and not at compile time.
  b.op = s.gm->type().op("LeftStops");
  ev->InteractEvent.add(b);
  // Three frames are 0.05 s, which holds two physics steps of 0.02 s. The boxes can still overlap
  // on the second, yet one entry is counted.
  s.frames(3);
  EXPECT_EQ(s.logCount("Collide"), 1u);
  EXPECT_FALSE(t.follower->enabled());
}

TEST(ItemEvent, AnEmptyEventDoesNothing) {
  BareWorld w;
  auto* ev = w.make("E").addComponent<game::ItemEvent>();
  game::IItemEvent& i = *ev;
  i.DoEvent();  // no bindings: no effect, no fault
  EXPECT_TRUE(ev->InteractEvent.empty());
}

TEST(ReduceSpeedIndicator, WarnsForTheTrainWhateverItsSpeedForTwoSeconds) {
  BareWorld w;
  sb::Object& text = w.make("Text");
  text.setActive(false);
  auto* sign = w.make("Sign").addComponent<game::ReduceSpeedIndicator>();
  sign->reduceSpeedText = &text;
  // The world has no train, slider or manager, so the collider's tag is all that the sign can go
  // by.
  sign->onTriggerEnter(tagged(w, "Untagged"));
  EXPECT_FALSE(text.activeSelf());
  sign->onTriggerEnter(tagged(w, "Train"));
  EXPECT_TRUE(text.activeSelf());
  // 118 frames are 1.97 s and four more make 2.03 s, either side of the two seconds.
  w.frames(118);
  EXPECT_TRUE(text.activeSelf());
  w.frames(4);
  EXPECT_FALSE(text.activeSelf());
}

TEST(Off, HidesItsObjectTimeSecondsAfterItFirstStarts) {
  BareWorld w;
  sb::Object& o = w.make("Smoke");
  o.setActive(false);
  o.addComponent<game::Off>()->time = 1.0f;
  // Twice the delay passes while the object is hidden. A timer that ran from the moment the
  // component was added would be spent by now, and the object would then stay visible at the end.
  w.frames(120);  // inactive: not started yet
  o.setActive(true);
  // 58 frames are 0.97 s and four more 1.03 s, counted from the activation.
  w.frames(58);
  EXPECT_TRUE(o.activeSelf());
  w.frames(4);
  EXPECT_FALSE(o.activeSelf());
}

TEST(WayPoints, RayDecidesWhetherTheWalkerTurnsWaitsOrDrivesOn) {
  struct Case {
    const char* name;
    const char* tag;  // of the box ahead; null for open space
    // Slants the ray sideways. At 0 it runs straight along Z and misses a box at x 20; at 1 it
    // meets the box at (20, 0, 20).
    float directionX;
    glm::vec3 box;
    bool moves, logs;
  };
  const Case cases[] = {
      {"marker ahead", "waypoint", 0.0f, {0, 0, 20}, true, true},
      {"wall ahead", "Untagged", 0.0f, {0, 0, 20}, false, false},
      {"open space", nullptr, 0.0f, {0, 0, 20}, true, false},
      {"wall beyond 100", "Untagged", 0.0f, {0, 0, 150}, true, false},
      {"wall off to the side, ray straight", "Untagged", 0.0f, {20, 0, 20}, true, false},
      {"wall off to the side, ray slanted", "Untagged", 1.0f, {20, 0, 20}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareWorld w;
    if (c.tag) {
      sb::Object& box = w.make("Box", nullptr, c.box);
      box.setTag(c.tag);
      // The box reaches 2 units to each side of its centre, so the near face is at z 18 for the
      // close boxes and z 148 for the far one, beyond the ray's 100.
      box.addComponent<sb::BoxCollider>()->setSize({4, 4, 4});
    }
    sb::Object& walker = w.make("Cart");
    auto* wp = walker.addComponent<game::WayPoints>();
    wp->speed = 5.0f;
    wp->directionX = c.directionX;
    w.frames(6);  // 0.1 s: 5 steps of 0.02 s
    const float travelled = glm::length(walker.transform().position());
    // Five steps of 0.02 s at speed 5 make 0.5 units. A blocked walker takes no step at all, so
    // that distance is compared exactly.
    if (c.moves)
      EXPECT_NEAR(travelled, 0.5f, 1e-3f);
    else
      EXPECT_EQ(travelled, 0.0f);
    // Just a marker is logged and remembered; a wall blocks without leaving a trace, and open
    // space leaves none either.
    EXPECT_EQ(w.logCount("A") > 0, c.logs);
    EXPECT_EQ(wp->lastMarker() != nullptr, c.logs);
  }
}

TEST(WayPoints, TurnsSmoothlyTowardAMarkerOffToTheSide) {
  BareWorld w;
  sb::Object& marker = w.make("Marker", nullptr, {10, 0, 20});
  marker.setTag("waypoint");
  // The box spans x -5 to 25, so the straight ray at x 0 hits it although its centre lies at x 10.
  // The walker has to turn toward the centre, about 27 degrees to the side.
  marker.addComponent<sb::BoxCollider>()->setSize({30, 4, 4});  // wide enough to meet the ray
  sb::Object& walker = w.make("Cart");
  walker.addComponent<game::WayPoints>()->speed = 1.0f;
  w.frames(3);  // two steps
  const glm::vec3 fwd = walker.transform().forward();
  EXPECT_GT(fwd.x, 0.0f);  // turning toward +X
  const glm::vec3 toMarker = glm::normalize(glm::vec3(10, 0, 20));
  // The bound is a little under one degree: after two steps the walker must still be further than
  // that from facing the marker.
  EXPECT_LT(glm::dot(fwd, toMarker), 0.9999f);  // but not there in one go
}

TEST(CamearFollow, ClosesItsShareOfTheGapAndLooksAtTheTarget) {
  struct Case {
    float smooth;
    glm::vec3 expected;  // after one step, from (0, 0, 0) toward (0, 10, 40)
  };
  // The goal is the target plus the offset: (0, 0, 50) + (0, 10, -10) = (0, 10, 40). A share of
  // 0.25 gives (0, 2.5, 10); shares above 1 act as 1 and negative ones as 0, so the camera neither
  // overshoots nor backs away.
  for (Case c : {Case{0.25f, {0, 2.5f, 10}},
                 {1.0f, {0, 10, 40}},
                 {4.0f, {0, 10, 40}},
                 {0.0f, {0, 0, 0}},
                 {-1.0f, {0, 0, 0}}}) {
    SCOPED_TRACE(c.smooth);
    BareWorld w;
    sb::Object& target = w.make("Engine", nullptr, {0, 0, 50});
    sb::Object& cam = w.make("Camera");
    auto* f = cam.addComponent<game::CamearFollow>();
    f->target = &target.transform();
    f->offset = {0, 10, -10};
    f->smoothSpeed = c.smooth;
    // Two frames are 0.033 s, enough for one step of 0.02 s but not for a second.
    w.frames(2);  // one physics step
    EXPECT_LT(glm::length(cam.transform().position() - c.expected), 1e-4f);
    // The view is measured from the position after the move and toward the target itself, not
    // toward the offset point.
    const glm::vec3 look = glm::normalize(glm::vec3(0, 0, 50) - cam.transform().position());
    EXPECT_GT(glm::dot(cam.transform().forward(), look), 0.9999f);
  }
}

TEST(SmoothFollow, RidesWithTheStoredTrainsEngine) {
  GameScene s;
  s.playCity(1, 3);
  // The rig is made before begin() so that the first frame sets it up together with the manager.
  // It starts away from the engine, so it has to move to pass.
  sb::Object& rig = s.make("Rig", nullptr, {1, 2, 3});
  auto* sf = rig.addComponent<game::SmoothFollow>();
  sf->offset = {0, 5, -8};
  s.trains[3].engine->transform().setRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
  s.begin();
  EXPECT_EQ(sf->player.get(), s.trains[3].engine);
  s.trains[3].follower->setFollowSpeed(30.0f);
  // With no smoothing the speed stays at 30; otherwise the slider would pull it down.
  s.gm->smoothSpeed = 0.0f;
  s.frames(10);
  const glm::vec3 want = s.trains[3].engine->transform().position() + glm::vec3(0, 5, -8);
  // At speed 30 the engine covers 0.5 units a frame, so a rig that lagged one frame behind would
  // miss this tolerance by far.
  EXPECT_LT(glm::length(rig.transform().position() - want), 1e-4f);
}

TEST(TrainCamera, TurnsTowardTheAimPointWithoutMoving) {
  BareWorld w;
  sb::Object& target = w.make("Engine", nullptr, {20, 0, 0});
  target.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  sb::Object& cam = w.make("Camera");
  auto* tc = cam.addComponent<game::TrainCamera>();
  tc->target = &target.transform();
  tc->offset = {0, 0, 10};  // 10 ahead of the engine, which faces +X: aim at (30, 0, 0)
  tc->speed = 60.0f;        // speed × frame time = 1: the whole turn in one frame
  w.frames(1);
  EXPECT_EQ(cam.transform().position(), glm::vec3(0.0f));
  EXPECT_GT(glm::dot(cam.transform().forward(), glm::vec3(1, 0, 0)), 0.9999f);
  tc->speed = 0.0f;
  // The aim point moves to (10, 0, 20), well away from +X. At speed 0 the camera must not turn
  // toward it, however many frames pass.
  target.transform().setPosition({0, 0, 20});
  w.frames(5);
  EXPECT_GT(glm::dot(cam.transform().forward(), glm::vec3(1, 0, 0)), 0.9999f);
}

}  // namespace
}  // namespace gptest

namespace gptest {
namespace {

// A car turned 30 degrees off the world's axes, with two wheelsets and a rod on each side: the
// wheels turn by the distance rolled along the car over their radius, the rods circle with the
// crank pins, and a jump turns nothing.
TEST(WheelSpin, TurnsTheWheelsByTheDistanceRolledAndCirclesTheRods) {
  BareWorld w;
  sb::Object& car = w.make("Car");
  sb::Object& gear = w.make("Wheels", &car);
  auto* spin = gear.addComponent<game::WheelSpin>();
  spin->radius = 0.5f;
  spin->crankRadius = 0.25f;
  spin->rods = 2;
  sb::Object& front = w.make("Wheelset", &gear, {0, 0.5f, 2});
  sb::Object& back = w.make("Wheelset", &gear, {0, 0.5f, -2});
  sb::Object& left = w.make("Rod", &gear, {-1, 0.5f, 0});
  sb::Object& right = w.make("Rod", &gear, {1, 0.5f, 0});
  const glm::quat heading = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  car.transform().setRotation(heading);
  w.frames(1);
  const glm::vec3 forward = heading * glm::vec3(0, 0, 1);
  // Rolls the car `metres` along its heading, in frames of at most half a metre.
  auto roll = [&](float metres) {
    const int n = static_cast<int>(std::ceil(std::abs(metres) / 0.5f));
    for (int i = 0; i < n; ++i) {
      car.transform().translateWorld(forward * (metres / n));
      w.frames(1);
    }
  };
  // The top of a wheel after the roll, in the car's space: forward of the axle when rolling on.
  auto top = [](const sb::Object& wheel) {
    return wheel.transform().localRotation() * glm::vec3(0, 1, 0);
  };
  const float quarter = 0.5f * 3.14159265f / 2.0f;  // a quarter of the tread
  struct Case {
    float metres;
    glm::vec3 top;       // where a wheel's top points afterwards
    glm::vec3 rightRod;  // the right rod's offset from its rest place
  };
  for (const Case& c :
       {Case{quarter, {0, 0, 1}, {0, 0, 0.25f}}, Case{quarter, {0, -1, 0}, {0, -0.25f, 0}},
        Case{-2 * quarter, {0, 1, 0}, {0, 0.25f, 0}}, Case{-quarter, {0, 0, -1}, {0, 0, -0.25f}},
        Case{4 * quarter, {0, 0, -1}, {0, 0, -0.25f}}}) {
    roll(c.metres);
    for (const sb::Object* wheel : {&front, &back}) {
      const glm::vec3 t = top(*wheel);
      EXPECT_NEAR(t.y, c.top.y, 1e-3f) << c.metres;
      EXPECT_NEAR(t.z, c.top.z, 1e-3f) << c.metres;
    }
    const glm::vec3 r = right.transform().localPosition() - glm::vec3(1, 0.5f, 0);
    EXPECT_NEAR(r.y, c.rightRod.y, 1e-3f) << c.metres;
    EXPECT_NEAR(r.z, c.rightRod.z, 1e-3f) << c.metres;
    // The left rod leads by a quarter turn; both keep their attitude.
    const glm::vec3 l = left.transform().localPosition() - glm::vec3(-1, 0.5f, 0);
    EXPECT_NEAR(glm::length(l), 0.25f, 1e-3f);
    EXPECT_NEAR(glm::dot(l, r), 0.0f, 1e-3f);
    EXPECT_EQ(left.transform().localRotation(), glm::quat(1, 0, 0, 0));
  }
  // Put somewhere else at once (a level's start): the wheels stay as they were.
  const glm::quat before = front.transform().localRotation();
  car.transform().translateWorld(forward * 300.0f);
  w.frames(1);
  EXPECT_EQ(front.transform().localRotation(), before);
}

}  // namespace
}  // namespace gptest
