// The level crossing's timeline and the road vehicles.

#include <gtest/gtest.h>

#include "gameplay/crossing_bell.h"
#include "gameplay/crossing_gates.h"
#include "gameplay/traffic_car.h"
#include "gameplay_fixture.h"
#include "platform/anim/animator.h"

namespace gptest {
namespace {

struct Crossing : ::testing::Test {
  // A crossing on `level` (the level's LevelLines), with lamps in their scene states.
  void build(Level& level) {
    game::LevelLines& l = *level.lines;
    auto lamp = [&](const char* name, bool on) {
      sb::Object& o = s.make(name, level.object);
      o.setActive(on);
      return &o;
    };
    l.cross1RedLight = lamp("C1Red", true);
    l.cross2RedLight = lamp("C2Red", true);
    l.cross1GreenLight = lamp("C1Green", false);
    l.cross2GreenLight = lamp("C2Green", false);
    l.train1RedLight = lamp("T1Red", true);
    l.train2RedLight = lamp("T2Red", true);
    l.train1GreenLight = lamp("T1Green", false);
    l.train2GreenLight = lamp("T2Green", false);
    for (const char* name : {"Barrier1", "Barrier2"}) {
      sb::Object& b = s.make(name, level.object);
      auto* a = b.addComponent<sb::Animator>();
      a->parameters = {"IsDown"};
      a->setEnabled(false);
      (std::string(name) == "Barrier1" ? l.cross1 : l.cross2) = &b;
    }
  }
  sb::Object& car(Level& level, float moveTime, float offTime) {
    sb::Object& o = s.make("Car", level.object, {100, 0, 0});
    o.setTag("TrafficCar");
    auto* c = o.addComponent<game::TrafficCar>();
    c->speed = 6.0f;
    c->moveTime = moveTime;
    c->offTime = offTime;
    c->setEnabled(false);
    level.lines->trafficCars.emplace_back(&o);
    return o;
  }
  sb::Object& startVolume() {
    if (!start_) {
      start_ = &s.make("CrossingStart");
      start_->setTag("CrossingStart");
      start_->addComponent<sb::BoxCollider>();
    }
    return *start_;
  }
  void startCrossing() {
    sb::Object& v = startVolume();
    s.trains[0].controller->onTriggerEnter(*v.getComponent<sb::BoxCollider>());
    EXPECT_FALSE(v.activeSelf());
  }
  sb::Object* start_ = nullptr;
  bool on(const sb::Ref<sb::Object>& o) { return o->activeSelf(); }
  GameScene s;
};

TEST_F(Crossing, TimelineAtZeroTwelveAndThirteenSeconds) {
  // Levels count from 1 and the arrays from 0, so level 3 is city[2].
  s.playCity(3, 0);
  build(s.city[2]);
  s.begin();
  game::LevelLines& l = *s.city[2].lines;
  // No frame runs before the next checks, so this first step has to happen inside the trigger
  // handler itself.
  startCrossing();
  // 0 s: barriers animate, road lights green.
  EXPECT_TRUE(l.cross1->getComponent<sb::Animator>()->enabled());
  EXPECT_TRUE(l.cross2->getComponent<sb::Animator>()->enabled());
  EXPECT_FALSE(on(l.cross1RedLight) || on(l.cross2RedLight));
  EXPECT_TRUE(on(l.cross1GreenLight) && on(l.cross2GreenLight));
  // The frame counts add up to 718, 722, 778 and 782, two frames either side of 720 (12 s) and 780
  // (13 s).
  s.frames(718);  // 11.97 s
  EXPECT_FALSE(s.gm->isCrossed);
  EXPECT_FALSE(l.cross1->getComponent<sb::Animator>()->getBool("IsDown"));
  s.frames(4);  // 12.03 s
  EXPECT_TRUE(s.gm->isCrossed);
  EXPECT_TRUE(l.cross1->getComponent<sb::Animator>()->getBool("IsDown"));
  EXPECT_TRUE(l.cross2->getComponent<sb::Animator>()->getBool("IsDown"));
  EXPECT_TRUE(on(l.cross1GreenLight));  // lights change only at 13 s
  EXPECT_TRUE(on(l.train1RedLight));
  s.frames(56);  // 12.97 s
  EXPECT_TRUE(on(l.cross1GreenLight));
  s.frames(4);  // 13.03 s
  EXPECT_TRUE(on(l.cross1RedLight) && on(l.cross2RedLight));
  EXPECT_FALSE(on(l.cross1GreenLight) || on(l.cross2GreenLight));
  EXPECT_FALSE(on(l.train1RedLight) || on(l.train2RedLight));
  EXPECT_TRUE(on(l.train1GreenLight) && on(l.train2GreenLight));
}

// The bell rings from the crossing's start for as long as the train must wait, then never again;
// nearer the camera it is louder.
TEST_F(Crossing, BellRingsFromTheStartUntilTheTrainMayPass) {
  s.playCity(3, 0);
  build(s.city[2]);
  game::LevelLines& l = *s.city[2].lines;
  sb::Object& post = s.make("Bell", s.city[2].object, {0, 3, 400});
  auto* source = post.addComponent<sb::AudioSource>();
  source->setClip(s.audio->bank().find("bell"));
  ASSERT_NE(source->clip(), nullptr);
  source->setLoop(true);
  auto* bell = post.addComponent<game::CrossingBell>();
  bell->gameManager = s.gm;
  bell->crossingStart = &startVolume();
  bell->trainGreenLight = l.train1GreenLight;
  bell->bell = source;
  s.begin();
  s.frames(60);
  EXPECT_FALSE(source->isPlaying());  // waiting for the train
  startCrossing();
  s.frames(1);
  EXPECT_TRUE(source->isPlaying());
  const float far = source->volume();
  s.camera->transform().setPosition({0, 3, 390});
  s.frames(1);
  EXPECT_GT(source->volume(), far);
  s.frames(770);  // 12.85 s: barriers down, the train's signal still red
  EXPECT_TRUE(source->isPlaying());
  s.frames(12);  // 13.05 s: the signal is green
  EXPECT_FALSE(source->isPlaying());
  s.frames(120);
  EXPECT_FALSE(source->isPlaying());
}

// The barriers come down on the crossing's timeline and lift only once the last wagon has cleared
// the road: not while the engine and the front wagons are past it and the rest still on it.
TEST_F(Crossing, BarriersLiftOnlyOnceTheLastWagonHasCleared) {
  s.playCity(3, 0);
  build(s.city[2]);
  game::LevelLines& l = *s.city[2].lines;
  sb::Object& centre = s.make("CrossingCentre", s.city[2].object, {0, 0, 300});
  auto* gates = centre.addComponent<game::CrossingGates>();
  gates->gameManager = s.gm;
  gates->barriers = {l.cross1, l.cross2};
  gates->clearance = 12.0f;
  s.begin();
  Train& t = s.trains[0];
  t.follower->setEnabled(false);
  for (sb::Object* w : t.wagons) w->getComponent<sb::PathPositioner>()->setEnabled(false);
  // The whole train placed with its last wagon `lastAt` metres beyond the centre, the others
  // 10 m apart ahead of it.
  auto place = [&](float lastAt) {
    const float n = static_cast<float>(t.wagons.size());
    t.engine->transform().setPosition({0, 0, 300 + lastAt + 10 * n});
    for (size_t i = 0; i < t.wagons.size(); ++i)
      t.wagons[i]->transform().setPosition({0, 0, 300 + lastAt + 10 * (n - 1 - i)});
    s.frames(2);
  };
  auto down = [&] {
    return l.cross1->getComponent<sb::Animator>()->getBool("IsDown") &&
           l.cross2->getComponent<sb::Animator>()->getBool("IsDown");
  };
  place(-100.0f);  // waiting before the crossing
  startCrossing();
  s.frames(60 * 12 + 5);
  ASSERT_TRUE(down());
  struct Case {
    float lastAt;
    bool lifted;
  };
  for (const Case& c : {Case{-60.0f, false}, Case{-3.0f, false}, Case{0.0f, false},
                        Case{11.5f, false}, Case{12.5f, true}, Case{-20.0f, true}}) {
    place(c.lastAt);
    EXPECT_EQ(!down(), c.lifted) << "last wagon " << c.lastAt << " m beyond the centre";
    EXPECT_EQ(gates->lifted(), c.lifted);
  }
}

TEST_F(Crossing, VehiclesWaitDriveAndSwitchOff) {
  s.playCity(3, 0);
  build(s.city[2]);
  sb::Object& early = car(s.city[2], 1.0f, 2.0f);
  // Its wait of 14 s outlasts the closing at 12 s, which shows that closed barriers do not hold a
  // vehicle back.
  sb::Object& late = car(s.city[2], 14.0f, 3.0f);
  s.begin();
  s.frames(120);
  EXPECT_EQ(early.transform().position().x, 100.0f);  // idle until the crossing starts
  startCrossing();
  s.frames(54);  // 0.9 s
  EXPECT_EQ(early.transform().localPosition().z, 0.0f);
  s.frames(30);  // 1.4 s: driving along its own forward axis
  // About 0.4 s of driving after the 1 s wait: 6 times 0.4 is 2.4, so 1.5 leaves room for a late
  // frame.
  EXPECT_GT(early.transform().localPosition().z, 1.5f);
  EXPECT_TRUE(early.activeSelf());
  s.frames(114);  // 3.3 s: off 2 s after its first moving frame
  EXPECT_FALSE(early.activeSelf());
  EXPECT_FALSE(early.getComponent<game::TrafficCar>()->moving());
  // 858 frames since the start. The late vehicle set off at about 14 s and is not due to switch
  // off until about 17 s.
  s.frames(60 * 11);  // 14.3 s: the late one still drives with the barriers down
  EXPECT_TRUE(s.gm->isCrossed);
  EXPECT_TRUE(late.getComponent<game::TrafficCar>()->moving());
  EXPECT_TRUE(late.activeSelf());
}

TEST_F(Crossing, AfterACollisionVehiclesStandStillButStillSwitchOff) {
  s.playCity(3, 0);
  build(s.city[2]);
  sb::Object& a = car(s.city[2], 0.5f, 2.0f);
  s.begin();
  startCrossing();
  s.frames(60);
  const float z = a.transform().localPosition().z;
  EXPECT_GT(z, 0.0f);
  // Set by hand in place of a real crash. The vehicle is already moving, so the unchanged z below
  // proves that it stopped rather than never started.
  s.gm->isTrainCollided = true;
  s.frames(30);
  EXPECT_EQ(a.transform().localPosition().z, z);
  // The switch-off is due at 0.5 + 2 = 2.5 s, or 150 frames; the checks fall at 140 and 160.
  s.frames(50);  // 2.33 s: not yet
  EXPECT_TRUE(a.activeSelf());
  s.frames(20);  // 2.67 s: moveTime + offTime after the car started up, a frame after the start
  EXPECT_FALSE(a.activeSelf());
}

TEST_F(Crossing, EmptyTrafficStillRunsBarriersAndLights) {
  s.playCity(3, 0);
  build(s.city[2]);
  s.begin();
  startCrossing();
  // 785 frames, just past the light change at 13 s. No car was added, so the traffic list is
  // empty.
  s.frames(60 * 13 + 5);
  EXPECT_TRUE(s.gm->isCrossed);
  EXPECT_TRUE(on(s.city[2].lines->train1GreenLight));
}

TEST_F(Crossing, ForestCrossingUsesItsOwnLevelAndNeverAnotherModes) {
  s.playForest(4, 0);
  // The city level gets the same number, and both crossings are built, so picking the wrong mode
  // would visibly move the city's lamps and barriers.
  s.store.setInt("CityLevel", 4);
  build(s.forest[3]);
  build(s.city[3]);
  s.begin();
  startCrossing();
  s.frames(60 * 13 + 5);
  EXPECT_TRUE(on(s.forest[3].lines->train1GreenLight));
  EXPECT_FALSE(on(s.city[3].lines->train1GreenLight));
  EXPECT_FALSE(s.city[3].lines->cross1->getComponent<sb::Animator>()->enabled());
}

TEST_F(Crossing, WithoutAModeTheCrossingLogsAndStillCloses) {
  s.store.setInt("CityMode", 0);
  s.store.setInt("ForestMode", 0);  // no mode: a scene opened directly
  s.begin();
  startCrossing();
  // 725 frames, just past the closing at 12 s. No crossing was built here, so only the manager's
  // flag can show it.
  s.frames(60 * 12 + 5);
  EXPECT_TRUE(s.gm->isCrossed);
  // Exactly one message: the problem is reported once for the trigger, not on every frame.
  EXPECT_EQ(s.logCount("CrossingStart: no level is being played (neither CityMode nor ForestMode "
                       "is 1)"),
            1u);
}

}  // namespace
}  // namespace gptest
