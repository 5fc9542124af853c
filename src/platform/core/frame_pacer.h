#pragma once
// FramePacer: the game's frames are 1/60 s of real time each whatever the display's rate. The
// driving rules act once a frame (the speed closes a share of its gap to the slider each frame),
// so a phone drawing 30 frames a second would otherwise drive a slower train than a desktop at
// 144. A drawn frame runs as many whole game frames as the time measured since the last drawn
// frame holds (none at 144 Hz now and then, two at 30); the time left over waits for the next.
//
// Plain arithmetic, no clock of its own.

#include "platform/core/world.h"

namespace sb {

class FramePacer {
 public:
  static constexpr float kStep = World::kFrameStep;
  // At most this many game frames for one drawn frame: a longer hitch (a window drag, a
  // breakpoint) is dropped rather than run as a burst.
  static constexpr int kMaxFrames = 6;

  // The game frames that a drawn frame `seconds` after the last one holds.
  int framesFor(double seconds) {
    owed_ += seconds;
    int n = 0;
    while (owed_ + 1e-9 >= kStep && n < kMaxFrames) {
      owed_ -= kStep;
      ++n;
    }
    if (n == kMaxFrames) owed_ = 0.0;
    return n;
  }
  // Seconds from the last framesFor() until the next game frame is owed.
  double dueIn() const { return kStep - owed_; }

 private:
  double owed_ = 0.0;
};

}  // namespace sb
