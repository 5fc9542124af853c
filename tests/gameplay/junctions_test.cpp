// Junction handlers: wrong-turn walks through point groups, stops on the spot, accident views.

#include <functional>

#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace gptest {
namespace {

// Each test gets its own scene, and level stays null until start() has run. Stored level numbers
// count from one, so level 2 is s.city[1].
struct Junctions : ::testing::Test {
  void start(int train = 0) {
    // The choice of level and train goes into the store before begin(), whose single frame runs
    // the set-up.
    s.playCity(2, train);
    s.begin();
    level = s.city[1].lines;
  }
  // A point group at the origin (with its own collider when asked), children at `points`.
  sb::Object& group(bool ownCollider, std::vector<glm::vec3> points) {
    sb::Object& g = s.make("Group");
    // A collider on the group makes the group itself a walk point, ahead of its children. The walk
    // takes its first point as the start and gives it no leg, so this flag decides whether the
    // first child is visited or skipped.
    if (ownCollider) g.addComponent<sb::BoxCollider>();
    for (size_t i = 0; i < points.size(); ++i)
      s.make("P" + std::to_string(i), &g, points[i]).addComponent<sb::BoxCollider>();
    return g;
  }
  GameScene s;
  game::LevelLines* level = nullptr;
};

struct HandlerCase {
  const char* name;
  // One signature serves walks and stops alike; the stop handlers take no point group, so their
  // entries ignore the object.
  std::function<void(game::GameManager&, sb::Object*)> call;
  bool left;  // uses the left-hand flags
};

const HandlerCase kHandlers[] = {
    {"StartMovTrainLeft", [](game::GameManager& g, sb::Object* p) { g.StartMovTrainLeft(p); },
     true},
    {"StartMovTrainRight", [](game::GameManager& g, sb::Object* p) { g.StartMovTrainRight(p); },
     false},
    {"LeftStops", [](game::GameManager& g, sb::Object*) { g.LeftStops(); }, true},
    {"RightStops", [](game::GameManager& g, sb::Object*) { g.RightStops(); }, false},
    {"RightStopsAgain", [](game::GameManager& g, sb::Object*) { g.RightStopsAgain(); }, false},
};

// A handler acted when the train left its route: canvas hidden (walks) or follower off (stops).
bool acted(GameScene& s) {
  // Looks at train 0 only, so a scene checked with this has to be played with that train.
  return !s.canvas->activeSelf() || !s.trains[0].follower->enabled();
}

TEST_F(Junctions, EachHandlerActsOnlyWhenTheTurnIsRequiredAndItsButtonIsNotHeld) {
  struct Case {
    bool required, ownHeld, otherHeld, acts;
  };
  // A handler acts only with its own flag set and its own button up. The third row sets the
  // opposite button as well, which would expose a handler that reads the wrong side's button.
  const Case cases[] = {{true, false, false, true},
                        {true, true, false, false},
                        {true, false, true, true},  // the other button does not help
                        {false, false, false, false},
                        {false, true, true, false}};
  for (const HandlerCase& h : kHandlers)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(h.name) + " required " + std::to_string(c.required) + " held " +
                   std::to_string(c.ownHeld) + " other " + std::to_string(c.otherHeld));
      // A fresh scene for each pair of handler and case, hiding the fixture's own s: a handler
      // that acted leaves the canvas hidden or the follower off, and the next case would read that
      // as its own result.
      GameScene s;
      s.playCity(2, 0);
      s.begin();
      game::LevelLines* l = s.city[1].lines;
      (h.left ? l->requiredLeftTurn : l->requiredRightTurn) = c.required;
      (h.left ? s.gm->isLeftBtnPressed : s.gm->isRightBtnPressed) = c.ownHeld;
      (h.left ? s.gm->isRightBtnPressed : s.gm->isLeftBtnPressed) = c.otherHeld;
      sb::Object& g = s.make("Group");
      s.make("A", &g, {0, 0, 50}).addComponent<sb::BoxCollider>();
      // The result is read straight after the call with no frame between, so what acted() looks at
      // has to change inside the handler itself.
      h.call(*s.gm, &g);
      EXPECT_EQ(acted(s), c.acts);
    }
}

TEST_F(Junctions, WalkVisitsEveryPointAfterTheFirstOneAt4SecondsEach) {
  start(0);
  level->requiredLeftTurn = true;
  sb::Object& g = group(true, {{0, 0, 40}, {20, 0, 60}, {40, 0, 60}});  // A, B, C
  s.trains[0].root->setActive(true);
  s.gm->StartMovTrainLeft(&g);
  game::TrainController& tc = *s.trains[0].controller;
  // One line is logged for each point collected: the group with its own collider plus three
  // children makes four.
  EXPECT_EQ(s.logCount("Working"), 4u);
  ASSERT_EQ(tc.poi.size(), 4u);
  EXPECT_EQ(tc.poi[0].get(), &g);
  EXPECT_EQ(level->currentPointsGroup.get(), &g);
  EXPECT_FALSE(s.canvas->activeSelf());
  EXPECT_TRUE(tc.moving());
  // All five wagons of train 0 ride on the engine now.
  for (sb::Object* w : s.trains[0].wagons) EXPECT_EQ(w->parent(), s.trains[0].engine);
  const glm::vec3 stops[] = {{0, 0, 40}, {20, 0, 60}, {40, 0, 60}};
  for (const glm::vec3& p : stops) {
    // The walk starts at poi[0] and spends 240 frames on each leg, so the engine is at A after 4
    // s, at B after 8 s and at C after 12 s.
    s.frames(240);  // 4 s
    EXPECT_LT(glm::length(s.trains[0].engine->transform().position() - p), 1e-3f);
  }
  // Two spare frames let the controller notice that the last point is behind it. By then cnt is
  // one past the last index: 4 for points 0 to 3.
  s.frames(2);
  EXPECT_FALSE(tc.moving());
  EXPECT_EQ(tc.cnt, 4);
}

TEST_F(Junctions, GroupWithoutItsOwnColliderSkipsItsFirstChild) {
  start(0);
  level->requiredRightTurn = true;
  sb::Object& g = group(false, {{0, 0, 40}, {0, 0, 80}});
  s.gm->StartMovTrainRight(&g);
  // Both children are collected although the first gets no leg: it becomes the starting entry that
  // the group takes when it has a collider.
  EXPECT_EQ(s.logCount("Working"), 2u);
  s.frames(240);
  // After a single leg the engine is already at 80. Had the first child been visited, it would be
  // at 40 now.
  EXPECT_LT(glm::length(s.trains[0].engine->transform().position() - glm::vec3(0, 0, 80)), 1e-3f);
  s.frames(2);
  EXPECT_FALSE(s.trains[0].controller->moving());
}

TEST_F(Junctions, InactivePointsAreNotWalkPoints) {
  start(0);
  level->requiredLeftTurn = true;
  sb::Object& g = group(true, {{0, 0, 40}, {0, 0, 80}});
  // The group and two children would make three points; switching one child off leaves two.
  g.child(0)->setActive(false);
  s.gm->StartMovTrainLeft(&g);
  EXPECT_EQ(s.logCount("Working"), 2u);
}

TEST_F(Junctions, WalkAttachesExactlyTheChosenTrainsWagons) {
  start(2);
  level->requiredLeftTurn = true;
  s.gm->StartMovTrainLeft(&group(true, {{0, 0, 40}}));
  for (sb::Object* w : s.trains[2].wagons) EXPECT_EQ(w->parent(), s.trains[2].engine);
  // Train 0 was not chosen, so its wagons must still hang under their own root.
  for (sb::Object* w : s.trains[0].wagons) EXPECT_EQ(w->parent(), s.trains[0].root);
}

TEST_F(Junctions, StopDetachesAndHoldsTheTrain) {
  start(0);
  level->requiredLeftTurn = true;
  s.gm->LeftStops();
  Train& t = s.trains[0];
  EXPECT_EQ(t.engine->parent(), nullptr);
  EXPECT_FALSE(t.follower->enabled());
  EXPECT_TRUE(t.body->isKinematic());
  EXPECT_EQ(t.body->constraints(), 112);
  for (sb::Object* w : t.wagons) EXPECT_FALSE(w->getComponent<sb::PathPositioner>()->enabled());
  EXPECT_FALSE(s.canvas->activeSelf());  // nothing is left to drive: the controls go
  // Two seconds is past the 1.5 s after which a stop cuts to an accident view, so a camera still
  // on the engine shows that no cut was made.
  s.frames(120);
  EXPECT_EQ(s.camera->parent(), t.engine);  // no accident point on this level
}

TEST_F(Junctions, StopsCutToTheirAccidentView1Point5SecondsLater) {
  struct Case {
    const char* name;
    void (game::GameManager::*stop)();
    // Pointers to members let one loop body run each stop and look up the view that belongs to it.
    sb::Ref<sb::Object> game::LevelLines::*point;
  };
  const Case cases[] = {
      {"LeftStops", &game::GameManager::LeftStops, &game::LevelLines::leftAccidentCameraPoint},
      {"RightStops", &game::GameManager::RightStops, &game::LevelLines::rightAccidentCameraPoint},
      {"RightStopsAgain", &game::GameManager::RightStopsAgain,
       &game::LevelLines::rightAccidentCameraPoint2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScene s;
    s.playCity(2, 0);
    s.begin();
    game::LevelLines* l = s.city[1].lines;
    // Both turns are required so that each of the three handlers acts in the same set-up, and
    // isAccidenPoint is set along with them for the camera cut.
    l->requiredLeftTurn = l->requiredRightTurn = l->isAccidenPoint = true;
    // Three different points: the test sees which one the camera took.
    l->leftAccidentCameraPoint = &s.make("L", nullptr, {100, 5, 0});
    l->rightAccidentCameraPoint = &s.make("R", nullptr, {200, 5, 0});
    l->rightAccidentCameraPoint2 = &s.make("R2", nullptr, {300, 5, 0});
    sb::Object* point = (l->*c.point).get();
    // The turn of one radian makes the rotation check mean something: with an unrotated point, a
    // camera that copied only the position could pass.
    point->transform().setRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    (s.gm->*c.stop)();
    // The two waits bracket the delay: 88 frames are 1.47 s, before the cut, and 92 frames are
    // 1.53 s, after it.
    s.frames(88);  // 1.47 s
    EXPECT_EQ(s.camera->parent(), s.trains[0].engine);
    s.frames(4);
    EXPECT_EQ(s.camera->parent(), nullptr);
    EXPECT_LT(glm::length(s.camera->transform().position() - point->transform().position()), 1e-4f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_GT(std::abs(glm::dot(s.camera->transform().rotation(), point->transform().rotation())),
              0.9999f);
  }
}

TEST_F(Junctions, WithNoLevelForTheStoredNumberTheHandlersLogAndDoNothing) {
  start(0);
  // Stored after set-up has run, so this also shows that the handlers read the level number when
  // they are called and do not keep the one from the start.
  s.store.setInt("CityLevel", 0);
  s.gm->LeftStops();
  // With no level found, the handler must give up before it needs the group, so null is harmless
  // here.
  s.gm->StartMovTrainLeft(nullptr);
  s.gm->CrossAccidentCamera();
  EXPECT_EQ(
      s.logCount("LeftStops: no level object with LevelLines for CityLevel 0 (cityLevels has 10)"),
      1u);
  EXPECT_TRUE(s.trains[0].follower->enabled());
  EXPECT_TRUE(s.canvas->activeSelf());
}

TEST_F(Junctions, ForestJunctionsUseTheForestLevelsOwnFlags) {
  s.playForest(3, 0);
  // City level 3 is stored too, so a handler that ignored the mode would find city[2], whose flag
  // is raised below, and act on it.
  s.store.setInt("CityLevel", 3);
  s.begin();
  s.city[2].lines->requiredLeftTurn = true;  // another mode's level must not decide
  s.gm->LeftStops();
  EXPECT_TRUE(s.trains[0].follower->enabled());
  s.forest[2].lines->requiredLeftTurn = true;
  // The same call now acts, and the forest flag is all that changed since the first one.
  s.gm->LeftStops();
  EXPECT_FALSE(s.trains[0].follower->enabled());
}

}  // namespace
}  // namespace gptest
