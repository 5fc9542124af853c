#pragma once
// LevelWatch: makes sure the player always knows what happened and always has a way on.
//
// Every frame, until the level's outcome is stored, it looks at the mishap the gameplay handlers
// noted (GameManager::mishap: a wrong turn, a crossing run) and at whether the train can still
// go anywhere:
// - a noted mishap is told at once: `notice` comes up with its line in `noticeText` ("Wrong
//   turn", "You ran the crossing");
// - a crossing run ends the level as failed `crossingSeconds` later (long enough to see an
//   impact with a road vehicle, which ends it sooner by its own rule);
// - a train that stands (GameManager::trainSpeed about 0, no wrong-turn walk under way) with no
//   way for the player to move it (the controls hidden, or the follower off or at the end of its
//   line) for `standingSeconds` ends the level as failed: with the noted mishap as its cause,
//   "Stuck" when there was none.
// Once the level has failed, for whatever reason, the notice shows the stored cause. The pause
// button lives on a canvas of its own and stays reachable throughout.
//
// Main thread only; reads the store (stored::kGameOver, stored::kFailCause) and ends the level
// only through TrainController::failWith.

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Text;
}  // namespace sb

namespace game {

class GameManager;
class TrainController;

class LevelWatch : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LevelWatch";
  static void describe(sb::TypeBuilder<LevelWatch>& t);

  sb::Ref<GameManager> gameManager;
  sb::Ref<sb::Object> notice;    // shown with the line below; inactive in the scene
  sb::Ref<sb::Text> noticeText;  // the line: what happened
  float standingSeconds = 3.0f;  // a train that cannot move any more fails after this long
  float crossingSeconds = 3.0f;  // a crossing run fails after this long

  // The line on the notice now; "" while it is hidden.
  std::string_view shown() const { return shown_; }

  void update() override;

 private:
  TrainController* controller() const;
  bool trainCannotMove(const TrainController& controller) const;
  void show(std::string_view cause);

  std::string shown_;
  float standing_ = 0.0f;       // seconds the train has stood with no way to move it
  float sinceCrossing_ = 0.0f;  // seconds since the crossing was run
};

}  // namespace game
