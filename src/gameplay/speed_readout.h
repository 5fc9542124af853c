#pragma once
// SpeedReadout: the driving screen's speedometer. Every frame it shows the follow speed of the
// chosen train's engine as a whole number of km/h in its label ("43 km/h").
//
// The engine is entry (stored "Train") of the GameManager's trainsEngine, looked up each frame
// because the train is chosen in the menus; a missing engine or follower shows "0 km/h". The
// label is rewritten only when the shown number changes, and the text fits the string's inline
// buffer, so a driving frame does not allocate. Main thread only.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Text;
}  // namespace sb

namespace game {

class GameManager;

class SpeedReadout : public sb::Component {
 public:
  static constexpr const char* kTypeName = "SpeedReadout";
  static void describe(sb::TypeBuilder<SpeedReadout>& t);

  sb::Ref<GameManager> gameManager;  // whose trainsEngine holds the driven engine
  sb::Ref<sb::Text> label;           // where the speed is written
  float kmhPerUnit = 3.6f;           // path units are metres: 1 m/s is 3.6 km/h

  // The number the label shows for the engine's current follow speed (rounded, never negative).
  int32_t shownKmh() const;

  void update() override;

 private:
  int32_t lastShown_ = -1;  // the number on the label, -1 before the first write
};

}  // namespace game
