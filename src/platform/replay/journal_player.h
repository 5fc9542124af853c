#pragma once
// JournalPlayer: plays a journal (replay/journal.h) back into a world. It puts back what the run
// started from (the stored keys, the outside answers, the world's clocks, the size the touches
// refer to), loads the run's scene, then runs the recorded frames with the recorded input,
// comparing the game's state digest every second and the outcome at the end.
//
// It plays on an overlay of the world's store (store/overlay_store.h): the keys put back and all
// the replayed run stores are gone with the player, and the save beneath is never written.
// Only a scene of the game's build list is loaded.
//
// While it plays, the player's own devices reach the world's UI no more (InputQueue's aside
// queues keep them for whoever shows the replay); the world's frame tap is the player's own, so
// nothing records the replayed run.
//
// Main thread only; `world`, `driver` (may be null: no scripted drags to expect) and `hooks`
// must outlive it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/frame_pacer.h"
#include "platform/core/frame_tap.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_hooks.h"
#include "platform/store/overlay_store.h"

namespace sb {

class ScriptedDriver;
class UIModule;

class JournalPlayer final : public FrameTap {
 public:
  JournalPlayer(World& world, ScriptedDriver* driver, const JournalHooks& hooks, Journal journal);
  ~JournalPlayer() override;

  // Puts the start back and loads the scene; false with the reason.
  bool begin(std::string& error);
  // Plays at most `frames` more frames (fewer when the journal ends or the state drifts); false
  // once it has finished (see result()).
  bool play(uint64_t frames);
  // Plays to the end.
  void playToEnd() { play(UINT64_MAX); }
  // In a window: plays the frames a clock `wall` seconds after begin() has reached, those behind
  // it undrawn and the last of them drawn; false once it has finished. `dueIn` is 0 when a frame
  // was drawn, else the seconds until the next one is due (a display without vsync asks again
  // long before).
  bool playTo(double wall, double& dueIn);
  // Before begin(): plays the recorded input at the times it came, as a window drawing
  // `perSecond` frames a second hands it to the game (core/frame_pacer.h): the same run on
  // another display. The digests are not compared then; the result is AsRecorded when the
  // outcome line is the recorded one, else Differs, and message() is the outcome line.
  void retime(int perSecond) { retimeStep_ = 1.0f / static_cast<float>(perSecond); }

  enum class Result { Playing, AsRecorded, Differs };
  Result result() const { return result_; }
  // AsRecorded: the outcome line; Differs: "second N: the state differs (...)" or how the
  // outcome differs.
  const std::string& message() const { return message_; }
  uint64_t framesPlayed() const { return framesPlayed_; }
  uint64_t framesTotal() const { return journal_.frames; }
  // Seconds of the run played so far (real time as recorded).
  double secondsPlayed() const;
  const Journal& journal() const { return journal_; }

  void frameBegins(World&, float) override {}
  void inputTaken(World&, const InputQueue&, bool) override {}
  void exactDrag(World&, int32_t, float, float, float) override {}
  void sceneLoading(World& world, std::string_view scene, bool startsThisFrame) override;
  void frameEnds(World&) override {}

 private:
  void runFrame(float dt);
  void recordedFrame(float dt);  // one recorded frame: run it, or catch up with it retimed
  void deliver(const JournalRecord& r);
  void compare(uint32_t second, const StateDigest& recorded);
  void finishRun();
  void differs(std::string message);

  World& world_;
  Store* playerStore_ = nullptr;           // the world's store before begin()
  std::unique_ptr<OverlayStore> overlay_;  // the world's store from begin() on
  ScriptedDriver* driver_;
  UIModule* ui_;
  const JournalHooks& hooks_;
  Journal journal_;
  FrameTap* previousTap_;
  size_t next_ = 0;            // the next record
  uint32_t leftInRecord_ = 0;  // frames still to run of records_[next_ - 1]
  float recordDt_ = 0.0f;
  float retimeStep_ = 0.0f;    // 0: the recorded frames
  double recordedTime_ = 0.0;  // retimed: the recorded frames' time so far
  double playedTime_ = 0.0;    // retimed: the display's time so far
  FramePacer pacer_;
  uint64_t framesPlayed_ = 0;
  double startRealTime_ = 0.0;
  bool left_ = false;  // the scene was left during the last frame
  StateDigest atLeave_;
  std::string outcomeAtLeave_;
  Result result_ = Result::Playing;
  std::string message_;
};

}  // namespace sb
