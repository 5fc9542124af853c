// The game's frames are 1/60 s whatever the display's rate: a second of drawn frames at 30, 60 or
// 144 a second runs 60 game frames, and a long hitch runs a few rather than a burst.

#include "platform/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sb {
namespace {

TEST(FramePacer, ASecondOfDrawnFramesIsSixtyGameFramesAtAnyRate) {
  for (int rate : {24, 30, 60, 90, 144, 240}) {
    FramePacer pacer;
    int frames = 0, most = 0;
    for (int i = 0; i < rate * 10; ++i) {
      const int n = pacer.framesFor(1.0 / rate);
      frames += n;
      most = std::max(most, n);
    }
    EXPECT_NEAR(frames, 600, 1) << rate << " drawn frames a second";
    EXPECT_LE(most, (60 + rate - 1) / rate) << rate;
  }
}

TEST(FramePacer, AHitchRunsAtMostSixFramesAndIsThenForgotten) {
  FramePacer pacer;
  EXPECT_EQ(pacer.framesFor(2.0), FramePacer::kMaxFrames);
  EXPECT_EQ(pacer.framesFor(1.0 / 60), 1);
}

}  // namespace
}  // namespace sb
