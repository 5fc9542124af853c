// Timed calls, waiting routines and the time scale.

#include <gtest/gtest.h>

#include "test_components.h"

using sbtest::journal;
using sbtest::Recorder;
using sbtest::TestWorld;
using Lines = std::vector<std::string>;

namespace {

// The journal without lifecycle notes: what timed calls and routines did.
Lines calls() {
  Lines out;
  // Matches on the dot, so only notes in the "name.callback" form are dropped; a bare line pushed
  // by a routine, such as "first", passes through.
  for (const auto& line : journal())
    if (line.find(".disable") == std::string::npos && line.find(".enable") == std::string::npos &&
        line.find(".destroy") == std::string::npos)
      out.push_back(line);
  return out;
}

// Runs one frame so that the wake, enable and start notes are made, then clears the journal,
// leaving only what the test causes. That frame moves the whole world on and the clear wipes every
// recorder's notes, so create all recorders before scheduling anything.
Recorder& quietRecorder(TestWorld& t, const char* name) {
  auto* r = t.world.createObject(name).addComponent<Recorder>();
  r->quietUpdates = true;
  t.frames(1);
  journal().clear();
  return *r;
}

}  // namespace

TEST(TimedCalls, FireOnTheFrameThatReachesTheirTime) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  r.invoke("Ping", 2.0f);
  t.frames(119);
  EXPECT_TRUE(journal().empty()) << "fired early";
  t.frames(1);  // 120 frames of 1/60 s = 2 s
  EXPECT_EQ(journal(), (Lines{"R.Ping"}));
}

TEST(TimedCalls, StandStillAtTimeScaleZero) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  r.invoke("Ping", 0.5f);
  t.world.setTimeScale(0.0f);
  // At scale 0 these 600 frames add nothing towards the 0.5 s; the 30 frames after the scale
  // returns to 1 supply all of it (30/60 s).
  t.frames(600);
  EXPECT_TRUE(journal().empty());
  t.world.setTimeScale(1.0f);
  t.frames(30);
  EXPECT_EQ(journal(), (Lines{"R.Ping"}));
}

TEST(TimedCalls, FireWhileDisabledOrInactiveButNotAfterDestroy) {
  TestWorld t;
  Recorder& a = quietRecorder(t, "A");
  Recorder& b = quietRecorder(t, "B");
  Recorder& c = quietRecorder(t, "C");
  a.invoke("Ping", 0.1f);
  b.invoke("Ping", 0.1f);
  c.invoke("Ping", 0.1f);
  a.setEnabled(false);
  b.object().setActive(false);
  t.world.destroy(c.object());
  // 10 frames are about 0.167 s, past the 0.1 s delay. Switching off and destroying leave notes of
  // their own, so the check reads calls() instead of the raw journal.
  t.frames(10);
  EXPECT_EQ(calls(), (Lines{"A.Ping", "B.Ping"}));
}

TEST(TimedCalls, AreNeverCancelledByAnotherAndKeepTheirOrder) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  r.invoke("Count", 1.0f, int32_t{1});
  r.invoke("Count", 0.5f, int32_t{2});
  r.invoke("Count", 1.0f, int32_t{3});
  // One frame beyond the 60 that make 1 s. The 0.5 s call comes first though it was asked for
  // second; the two 1 s calls share a due time and keep the order they were made in.
  t.frames(61);
  EXPECT_EQ(journal(), (Lines{"R.Count 2", "R.Count 1", "R.Count 3"}));
}

TEST(TimedCalls, UnknownOperationIsLoggedNotScheduled) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  r.invoke("Nope", 0.0f);
  // A zero delay would be due at once, so the count is read before any frame runs: nothing was
  // queued.
  EXPECT_EQ(t.world.pendingCalls(), 0u);
  EXPECT_EQ(t.world.log().countSinceMark("invoke: Recorder has no operation \"Nope\""), 1u);
}

TEST(Routines, WaitAreSuspendedWhileInactiveAndChain) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  r.startRoutine(1.0f, [&r] {
    journal().push_back("first");
    r.startRoutine(0.5f, [] { journal().push_back("second"); });
  });
  t.frames(30);  // 0.5 s
  r.object().setActive(false);
  t.frames(120);  // does not count
  EXPECT_TRUE(calls().empty());
  r.object().setActive(true);
  // 30 frames before the pause and 29 now make 59 of the 60 needed for 1 s; the next frame
  // completes the wait.
  t.frames(29);
  EXPECT_TRUE(calls().empty());
  t.frames(1);
  EXPECT_EQ(calls(), (Lines{"first"}));
  // The second wait counts from the frame that ran the first, so it takes 30 more frames.
  t.frames(30);
  EXPECT_EQ(calls(), (Lines{"first", "second"}));
}

TEST(Routines, EndWithTheirComponentAndStandStillWhenPaused) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  Recorder& gone = quietRecorder(t, "Gone");
  r.startRoutine(0.2f, [] { journal().push_back("ran"); });
  gone.startRoutine(0.2f, [] { journal().push_back("should not run"); });
  t.world.destroy(gone.object());
  t.world.setTimeScale(0.0f);
  t.frames(100);
  EXPECT_TRUE(calls().empty());
  t.world.setTimeScale(1.0f);
  // 12 frames make 0.2 s; the 13th leaves room for rounding.
  t.frames(13);
  EXPECT_EQ(calls(), (Lines{"ran"}));
  // Zero also shows that the destroyed component's routine was dropped, not left waiting.
  EXPECT_EQ(t.world.pendingRoutines(), 0u);
}

TEST(Routines, RunAfterTimedCallsInTheSameFrame) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  // Started before the timed call yet expected after it: with both due on frame 6, the kind
  // decides the order, not which was asked for first.
  r.startRoutine(0.1f, [] { journal().push_back("routine"); });
  r.invoke("Ping", 0.1f);
  t.frames(6);
  EXPECT_EQ(journal(), (Lines{"R.Ping", "routine"}));
}

TEST(TimeScale, ScalesFrameTimeAndPhysicsSteps) {
  TestWorld t;
  // Not made by quietRecorder, because this test counts the update and fixed notes.
  auto* r = t.world.createObject("R").addComponent<Recorder>();
  t.frames(1);
  journal().clear();
  t.world.setTimeScale(0.0f);
  t.frames(50);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "R.fixed"), 0);
  // Updates still run once a frame while paused; only the time they see is zero.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "R.update"), 50);
  EXPECT_FLOAT_EQ(t.world.deltaTime(), 0.0f);
  t.world.setTimeScale(1.0f);
  journal().clear();
  t.frames(60);  // one second: 50 fixed steps of 0.02 s
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "R.fixed"), 50);
  (void)r;
}

TEST(Routines, AWaitStartedDuringAFrameEndsWithATimedCallOfTheSameLength) {
  TestWorld t;
  Recorder& r = quietRecorder(t, "R");
  // Both started from inside a frame, as a trigger handler starts them.
  r.startRoutine(0.0f, [&r] {
    r.startRoutine(2.0f, [] { journal().push_back("routine"); });
    r.invoke("Ping", 2.0f);
  });
  // Runs the zero-length wait, which starts both 2 s waits inside this frame; they end 120 frames
  // later, not 119.
  t.frames(1);
  t.frames(119);
  EXPECT_TRUE(calls().empty()) << "fired a frame early";
  t.frames(1);
  EXPECT_EQ(calls(), (Lines{"R.Ping", "routine"}));
}
