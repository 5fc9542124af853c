#pragma once
// SpeedReadout: the driving screen's speedometer. Every frame it shows how fast the chosen
// train really moves (GameManager::trainSpeed: the follow speed while the train runs on its path,
// its actual motion otherwise, so a train held at a junction reads 0) as a whole number of km/h
// in its label ("43 km/h"). Without a game manager it shows "0 km/h". The label is rewritten
// only when the shown number changes, and the text fits the string's inline buffer, so a driving
// frame does not allocate. Main thread only.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "state/rules.h"

namespace sb {
class Text;
}  // namespace sb

namespace game {

class GameManager;

class SpeedReadout : public sb::Component {
 public:
  static constexpr const char* kTypeName = "SpeedReadout";
  static void describe(sb::TypeBuilder<SpeedReadout>& t);

  sb::Ref<GameManager> gameManager;                 // whose trainsEngine holds the driven engine
  sb::Ref<sb::Text> label;                          // where the speed is written
  float kmhPerUnit = rules::kKmhPerMetrePerSecond;  // path units are metres

  // The number the label shows for the train's current speed (rounded, never negative).
  int32_t shownKmh() const;

  void update() override;

 private:
  int32_t lastShown_ = -1;  // the number on the label, -1 before the first write
};

}  // namespace game
