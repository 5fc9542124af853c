/*
 * Wraps one JournalPlayer, which exists only after begin() has succeeded; the other methods test
 * for it, so a failed start makes them do nothing or report failure. After begin(), the caller
 * either plays headless or calls frame() each turn of its loop, and report() turns the player's
 * result into a line and an exit status.
 */
#include "platform/replay/replay_run.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_player.h"

namespace sb {

ReplayRun::ReplayRun(World& world, ScriptedDriver* driver, const JournalHooks& hooks,
                     std::string file)
    : world_(world), driver_(driver), hooks_(hooks), file_(std::move(file)) {}

// Defined here because unique_ptr needs the complete JournalPlayer to delete it, and the header
// only declares it.
ReplayRun::~ReplayRun() = default;

bool ReplayRun::begin(int retimePerSecond, std::string& error) {
  std::string why;
  std::optional<Journal> journal = readJournalFile(file_, journalBuildId(), why);
  if (journal) {
    player_ = std::make_unique<JournalPlayer>(world_, driver_, hooks_, std::move(*journal));
    if (retimePerSecond > 0) player_->retime(retimePerSecond);
    if (player_->begin(why)) return true;
    player_.reset();
  }
  error = printable(file_) + ": " + why;
  return false;
}

void ReplayRun::playToEnd() {
  if (player_) player_->playToEnd();
}

bool ReplayRun::playToFrame(uint64_t last) {
  if (!player_) return false;
  bool playing = true;
  // With `last` 5 and nothing played, four frames run undrawn, then presenting is back on for the
  // fifth.
  world_.setPresenting(false);
  while (playing && player_->framesPlayed() + 1 < last) playing = player_->play(1);
  world_.setPresenting(true);
  return playing && player_->play(1);
}

uint64_t ReplayRun::framesPlayed() const {
  return player_ ? player_->framesPlayed() : 0;
}

bool ReplayRun::frame(double seconds, double& dueIn) {
  dueIn = 0.0;
  if (!player_ || left_) return false;
  InputQueue& q = world_.input();
  bool skip = false;
  for (const KeyEvent& k : q.asideKeys()) {
    if (k.down && k.key == "Escape") left_ = true;
    if (k.down && k.key == "End") skip = true;
  }
  q.asideKeys().clear();
  q.asidePointers().clear();
  // Escape wins over End pressed in the same turn: nothing more is played.
  if (left_) return false;
  if (skip) player_->playToEnd();
  wall_ += seconds;
  return player_->playTo(wall_, dueIn);
}

int ReplayRun::report(std::ostream& out, std::ostream& err, bool stopped) const {
  if (!player_) return 1;
  // A replay that had already finished when the window closed is still reported.
  if ((stopped || left_) && player_->result() == JournalPlayer::Result::Playing) return 0;
  char figures[96];
  std::snprintf(figures, sizeof figures, " (%llu frames, %.1f s)",
                static_cast<unsigned long long>(player_->framesPlayed()), player_->secondsPlayed());
  if (player_->result() == JournalPlayer::Result::AsRecorded) {
    out << printable(file_) << ": " << player_->message() << ", as recorded" << figures << "\n";
    return 0;
  }
  err << printable(file_) << ": " << player_->message() << "\n";
  return 1;
}

}  // namespace sb
