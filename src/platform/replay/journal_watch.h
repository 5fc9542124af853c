#pragma once
// JournalWatch: a level run played again in the running game, for the player to watch. The game
// asks for it (the result screen's WATCH REPLAY); from the next frame on the run's journal drives
// the world at the run's own pace, with the driving cameras and without the controls (the
// canvases are not drawn; a bar shows REPLAY, the run's time from its start (runStartSeconds: the
// wait before the train first moves is not counted), SKIP TO END and LEAVE; End and Escape do
// the same). The bar's two buttons are worked as the canvases' are: a finger gets the minimum
// target around them, Tab, Shift+Tab and the arrows move a focus ring between them, Return and
// Space work the focused one. Leaving plays the rest undrawn, so every way out ends where the run
// ended: on its result screen.
//
// Nothing of the replay is stored: the world plays on an OverlayStore over the player's store
// while it lasts, and the clocks go back to where they stood. The world's frame tap is the
// player's for as long (nothing records the replayed run).
//
// Reached by game code as world().module<sb::JournalWatch>(). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/module.h"
#include "platform/core/world.h"
#include "platform/replay/journal_hooks.h"
#include "platform/ui/ui_module.h"

namespace sb {

class JournalPlayer;
class JournalRecorder;
class ScriptedDriver;
class UIModule;

// The replay bar's buttons in a window, and the one a press at `point` works (a finger's press
// with `minTarget` window px around each, as UIModule::touchTargetOf gives).
enum class ReplayBarButton { None, Skip, Leave };
WindowRect replayBarBox(const UIViewport& v, ReplayBarButton b);
ReplayBarButton replayBarButtonAt(const UIViewport& v, glm::vec2 point, float minTarget);

class JournalWatch final : public Module {
 public:
  JournalWatch(World& world, ScriptedDriver* driver, const JournalHooks& hooks,
               const JournalRecorder* recorder);
  // stop() first: the world's other modules may be gone by now.
  ~JournalWatch() override;

  // The run that ended last in this game can be watched.
  bool canWatchLast() const;
  // Watches it from the next frame on; false (and a log line) when there is none.
  bool watchLast();
  bool watching() const { return player_ != nullptr || pending_; }
  void skipToEnd() { skip_ = true; }
  // Ends a replay under way at once, where it is (the game is ending).
  void stop() {
    pending_ = false;
    if (player_) end();
  }
  void leave() { leave_ = true; }
  // How far the replay is: seconds played and in all.
  double secondsPlayed() const;
  double secondsInAll() const;

  // The app's frame while watching(): `seconds` of the display's time. Returns the seconds until
  // the next frame of the replay is due when none was drawn (0 when one was).
  double frame(double seconds);

  void input(World& world) override;

 private:
  bool start();
  void end();
  void drawBar(class UIDrawList& list, const struct UIViewport& v);
  void barKey(const KeyEvent& k);

  World& world_;
  ScriptedDriver* driver_;
  const JournalHooks& hooks_;
  const JournalRecorder* recorder_;
  UIModule* ui_;
  std::unique_ptr<JournalPlayer> player_;
  World::Clock clockBefore_;
  std::vector<uint8_t> journal_;
  bool pending_ = false;
  bool skip_ = false;
  bool leave_ = false;
  ReplayBarButton focus_ = ReplayBarButton::None;  // the ring, from the first key
  double wall_ = 0.0;
  double runStart_ = 0.0;  // seconds into the journal at which the run starts
  int overlayId_ = -1;
  std::string timeText_;
};

}  // namespace sb
