// Move tweens: they land on time with one completion call, stop silently on cancel-all, chain
// through their completions, and win over a path follower in the same frame.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/register_types.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/tween/register_types.h"
#include "platform/tween/tween_module.h"
#include "platform/tween/tween_move.h"
#include "test_support.h"

namespace {

// A world with the tween module and an in-memory store. The order of the members matters: world is
// built from store, and tweens is the reference that world hands back for the module it has been
// given, so neither may move up. The constructor body runs last, with all three in place.
struct TweenWorld {
  TweenWorld() {
    world.log().setEcho(false);
    sb::registerTweenTypes(world.registry());
    // The path types are needed by the test that sets a follower against a tween; the tween types
    // let a scene name TweenMove.
    sb::registerPathTypes(world.registry());
  }
  // Sixty of these frames make one second of real time, so the tests give durations as frame
  // counts: 30 for 0.5 s, 240 for 4 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(sbtest::kFrame);
  }
  sb::MemoryStore store;
  sb::World world{store, sb::sceneFiles()};
  sb::TweenModule& tweens = world.addModule(std::make_unique<sb::TweenModule>());
};

float distanceTo(const sb::Object& o, glm::vec3 p) {
  return glm::distance(o.transform().localPosition(), p);
}

}  // namespace

TEST(MoveTween, LandsOnTheTargetAtItsTimeWithOneCompletionCall) {
  struct Case {
    float seconds;
    float timeScale;
    // Worked out as seconds / timeScale * 60, with a least value of 1: 4 s at half speed takes 480
    // frames, and a tween of 0 s still needs the next frame to land.
    int framesToLand;  // at 1/60 s of real time a frame
  };
  const Case cases[] = {{4.0f, 1.0f, 240}, {4.0f, 0.5f, 480}, {0.5f, 1.0f, 30}, {0.0f, 1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at scale " << c.timeScale);
    TweenWorld t;
    t.world.setTimeScale(c.timeScale);
    sb::Object& o = t.world.createObject("Engine");
    o.transform().setLocalPosition({1, 0, 1});
    const glm::vec3 target(41, 2, -19);
    int calls = 0;
    t.tweens.moveLocal(o, target, c.seconds, [&] { ++calls; });
    // A one-frame tween has no middle to look at, so the zero-second case goes straight to the
    // landing.
    if (c.framesToLand > 1) {
      t.frames(c.framesToLand / 2);  // linear: half way at half time
      EXPECT_LT(distanceTo(o, (glm::vec3(1, 0, 1) + target) * 0.5f), 1e-3f);
      // Stops one frame short of landing. With 240 frames, 120 are done and 119 follow, which
      // leaves 1/240 of a path about 45 units long: some 0.19, well over the 0.01 limit.
      t.frames(c.framesToLand - 1 - c.framesToLand / 2);
      EXPECT_GT(distanceTo(o, target), 0.01f);
      EXPECT_EQ(calls, 0);
    }
    t.frames(1);
    EXPECT_EQ(o.transform().localPosition(), target);  // exactly, not nearly
    EXPECT_EQ(calls, 1);
    // Half a second more, to catch a completion that fires again or a finished tween that stays in
    // the list.
    t.frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.tweens.runningCount(), 0u);
  }
}

TEST(MoveTween, DoesNotMoveWhilePaused) {
  TweenWorld t;
  t.world.setTimeScale(0.0f);
  sb::Object& o = t.world.createObject("Engine");
  int calls = 0;
  t.tweens.moveLocal(o, {10, 0, 0}, 1.0f, [&] { ++calls; });
  // Two seconds of real time for a one-second tween: with scale 0 none of it may count towards the
  // duration.
  t.frames(120);
  EXPECT_EQ(o.transform().localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(calls, 0);
}

TEST(MoveTween, CancelAllStopsEveryTweenWithoutCompletionCalls) {
  TweenWorld t;
  sb::Object& a = t.world.createObject("A");
  sb::Object& b = t.world.createObject("B");
  int calls = 0;
  t.tweens.moveLocal(a, {10, 0, 0}, 1.0f, [&] { ++calls; });
  t.tweens.moveLocal(b, {0, 10, 0}, 2.0f, [&] { ++calls; });
  // Half a second in, a is half way and b a quarter of the way, so both are cancelled in
  // mid-flight.
  t.frames(30);
  const glm::vec3 stoppedAt = a.transform().localPosition();
  t.tweens.cancelAll();
  // Three seconds go beyond both planned ends. A cancelled object keeps the place it had reached;
  // it goes neither on to the target nor back to the start.
  t.frames(180);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(a.transform().localPosition(), stoppedAt);
  EXPECT_EQ(t.tweens.runningCount(), 0u);
}

TEST(MoveTween, CancelAllInsideACompletionDropsTheOthersOfThatFrame) {
  // A wreck point reached in the frame two tweens finish: the later completion must not run.
  TweenWorld t;
  sb::Object& a = t.world.createObject("A");
  sb::Object& b = t.world.createObject("B");
  std::vector<std::string> calls;
  t.tweens.moveLocal(a, {1, 0, 0}, 0.5f, [&] {
    calls.push_back("a");
    // Both tweens fall due on frame 30, so this call comes while the module is still working
    // through that frame's completions. It has to cope with its tweens being dropped at that
    // point.
    t.tweens.cancelAll();
  });
  t.tweens.moveLocal(b, {2, 0, 0}, 0.5f, [&] { calls.push_back("b"); });
  t.frames(60);
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

// The junction walk: each completion starts the tween to the next point.
TEST(MoveTween, ACompletionCanStartTheNextTween) {
  TweenWorld t;
  sb::Object& engine = t.world.createObject("Engine");
  const std::vector<glm::vec3> points = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  std::vector<glm::vec3> reached;
  size_t next = 0;
  std::function<void()> walk = [&] {
    // The first call is made by hand, before anything has moved, and has no arrival to record.
    // Later calls come from completions, when the engine already stands on the point just reached.
    if (next > 0) reached.push_back(engine.transform().localPosition());
    if (next == points.size()) return;
    t.tweens.moveLocal(engine, points[next++], 1.0f, walk);
  };
  walk();
  t.frames(60);
  ASSERT_EQ(reached.size(), 1u);
  t.frames(1);  // the second tween starts from the first point and moves next frame
  // One frame of the second leg covers 1/60 of its 10 units, about 0.167 along z.
  EXPECT_LT(distanceTo(engine, points[0] + glm::vec3(0, 0, 10.0f / 60)), 1e-3f);
  // Three legs need 180 frames and 261 are run in all, so a fourth leg or a repeated completion
  // would show up in reached.
  t.frames(200);
  EXPECT_EQ(reached, points);
  EXPECT_EQ(t.tweens.runningCount(), 0u);
}

TEST(MoveTween, TweenOfADestroyedObjectIsDropped) {
  TweenWorld t;
  sb::Object& o = t.world.createObject("Car");
  int calls = 0;
  t.tweens.moveLocal(o, {5, 0, 0}, 0.5f, [&] { ++calls; });
  t.frames(10);
  // Frame 10 of 30: the tween is still under way when its object goes, and must neither touch the
  // object again nor report completion.
  t.world.destroy(o);
  t.frames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t.tweens.runningCount(), 0u);
}

TEST(MoveTween, BadTimesAndTargetsAreLogged) {
  TweenWorld t;
  sb::Object& o = t.world.createObject("Engine");
  int calls = 0;
  // An id of 0 means that no tween was started, so this callback must not run. The negative time
  // below gets a real id, lands in the next frame and accounts for the single call.
  EXPECT_EQ(t.tweens.moveLocal(o, {NAN, 0, 0}, 1.0f, [&] { ++calls; }), 0u);
  EXPECT_NE(t.tweens.moveLocal(o, {3, 0, 0}, -2.0f, [&] { ++calls; }), 0u);
  t.frames(1);
  EXPECT_EQ(o.transform().localPosition(), glm::vec3(3, 0, 0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.world.log().countSinceMark("Tween of 'Engine': target is not a number; not started"),
            1u);
  EXPECT_EQ(t.world.log().countSinceMark(
                "Tween of 'Engine': time -2.000000 s is not a duration; moving at once"),
            1u);
}

// The follower poses the engine in the per-frame calls; the tween writes afterwards and wins.
TEST(MoveTween, WinsOverAPathFollowerInTheSameFrame) {
  TweenWorld t;
  sb::Object& track = t.world.createObject("Track");
  auto* path = track.addComponent<sb::Path>();
  path->setPoints({{0, 0, 0}, {100, 0, 0}});
  sb::Object& engine = t.world.createObject("Engine");
  auto* follower = engine.addComponent<sb::PathFollower>();
  follower->setPath(path);
  follower->setFollowSpeed(10.0f);
  t.frames(30);
  t.tweens.moveLocal(engine, {0, 0, 40}, 4.0f);
  // The track lies along x at z 0, so any z on the engine comes from the tween. If the follower
  // wrote last, z would be back at 0 in the first frame; at i = 60 it has to be 10.
  for (int i = 1; i <= 240; ++i) {
    t.frames(1);
    ASSERT_NEAR(engine.transform().localPosition().z, 40.0f * i / 240.0f, 1e-3f) << i;
  }
  EXPECT_EQ(engine.transform().localPosition().z, 40.0f);
  t.frames(1);  // the tween is over: the still-enabled follower has the engine back on the track
  EXPECT_NEAR(engine.transform().position().z, 0.0f, 1e-5f);
}

TEST(TweenMoveComponent, PlaysFromASceneBindingAndRunsItsCompletionEvent) {
  TweenWorld t;
  std::string errors;
  ASSERT_TRUE(t.world.loadSceneText(R"({"objects": [
    {"name": "Camera", "components": [{"type": "TweenMove", "target": [0, 5, -10],
      "duration": 2.0, "onComplete": [{"target": {"ref": "lamp"}, "activate": true}]}]},
    {"name": "Lamp", "id": "lamp", "active": false}
  ]})",
                                    "Tween.json", &errors))
      << errors;
  sb::Object* camera = t.world.findObject("Camera");
  auto* move = camera->getComponent<sb::TweenMove>();
  // Play is looked up by name in the component's type and called with an empty value, so the
  // operation's registration is tested too.
  move->type().op("Play")->call(*move, sb::Value());
  EXPECT_TRUE(move->playing());
  t.frames(119);
  // Lamp comes last in the scene, hence back(). Two seconds are 120 frames, so after 119 the
  // completion event must not yet have activated it.
  EXPECT_FALSE(t.world.objects().back()->activeSelf());
  t.frames(1);
  EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0, 5, -10));
  EXPECT_TRUE(t.world.objects().back()->activeSelf());
  EXPECT_FALSE(move->playing());
}
