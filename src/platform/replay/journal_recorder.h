#pragma once
// JournalRecorder: keeps the journal (replay/journal.h) of every run of the game's journaled scene,
// whatever drives it (a player, a scenario, the autopilot). It watches the world as its frame
// tap: a run begins as the scene loads and ends as it is left or as the game ends; the game's
// hooks then keep the journal (its last and best runs), and --record FILE gets a copy.
//
// Cost in the driving frame: a few bytes appended to a buffer reserved as the run begins (a run
// of equal time steps is one counter), a digest every second; no allocation.
//
// Main thread only. Attach with World::setFrameTap; `world` must outlive it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/frame_tap.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_hooks.h"

namespace sb {

class JournalRecorder final : public FrameTap {
 public:
  // `copyTo`: a file every finished run is also written to ("" none).
  JournalRecorder(const JournalHooks& hooks, std::string copyTo);

  // Ends the run under way (the game is ending); no-op when none.
  void finish(World& world);
  bool recording() const { return recording_; }
  // The journal of the last finished run (empty before one).
  const std::vector<uint8_t>& lastJournal() const { return last_; }
  // The bytes written so far of the run under way.
  size_t bytesSoFar() const { return bytes_.size(); }

  void frameBegins(World& world, float realDt) override;
  void inputTaken(World& world, const InputQueue& queue, bool inFrame) override;
  void exactDrag(World& world, int32_t pointer, float x, float y, float value) override;
  void sceneLoading(World& world, std::string_view scene, bool startsThisFrame) override;
  void frameEnds(World& world) override;

 private:
  void begin(World& world, std::string_view scene, bool startsThisFrame);
  void end(World& world, bool byLoad);
  void writeFrameNow();  // the frame under way gets its own record (its input follows)
  void flushRun();
  void noteSize(const InputQueue& queue);

  const JournalHooks& hooks_;
  std::string copyTo_;
  bool recording_ = false;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> last_;
  JournalWriter writer_{bytes_};
  JournalHeader header_;
  // The frame under way.
  bool inFrame_ = false;
  bool frameWritten_ = false;
  bool skipFrameEnd_ = false;  // the run began in this frame's step 7
  float dt_ = 0.0f;
  // The run of equal steps not yet written.
  bool haveStep_ = false;
  float lastDt_ = 0.0f;
  uint32_t run_ = 0;
  uint64_t frames_ = 0;
  int width_ = 0, height_ = 0;
  double startRealTime_ = 0.0;
  uint32_t nextSecond_ = 1;
};

}  // namespace sb
