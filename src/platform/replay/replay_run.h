#pragma once
// ReplayRun: a journal named on the command line (--replay FILE), played back: read and checked
// (replay/journal.h), begun on an overlay of the store (replay/journal_player.h), then played to
// its end headless, or in the window at the run's own pace, where Escape leaves and End skips to
// the end. The line that ends it says how the run ended against its recording.
//
// Main thread only; `world`, `driver` (may be null) and `hooks` must outlive it.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/replay/journal_hooks.h"

namespace sb {

class JournalPlayer;
class ScriptedDriver;
class World;

class ReplayRun {
 public:
  ReplayRun(World& world, ScriptedDriver* driver, const JournalHooks& hooks, std::string file);
  ~ReplayRun();
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  // Reads the journal and puts its start back; `retimePerSecond` > 0 plays it as a display of
  // that rate would (JournalPlayer::retime). False with the line to say in `error`.
  bool begin(int retimePerSecond, std::string& error);
  // Headless: plays to the end.
  void playToEnd();
  // Plays up to the run's frame `last` (1 = its first), the frames before it undrawn; false when
  // the run ended first. For a picture of that frame.
  bool playToFrame(uint64_t last);
  uint64_t framesPlayed() const;
  // In the window: one turn of the loop, `seconds` of the display's time after the last. The
  // player's keys are read first (Escape leaves, End skips to the end). False once the replay
  // has ended or was left; `dueIn` as JournalPlayer::playTo (the loop may sleep that long).
  bool frame(double seconds, double& dueIn);
  // Says how the replay ended: "FILE: <outcome>, as recorded (N frames, S s)" on `out` and 0,
  // or "FILE: <how it differs>" on `err` and 1. A replay left before its end (Escape, the window
  // closed) says nothing and is 0.
  int report(std::ostream& out, std::ostream& err, bool stopped) const;

 private:
  World& world_;
  ScriptedDriver* driver_;
  const JournalHooks& hooks_;
  std::string file_;
  std::unique_ptr<JournalPlayer> player_;
  double wall_ = 0.0;  // the display's seconds since the replay began
  bool left_ = false;  // Escape
};

}  // namespace sb
