#pragma once
// LockedLevelNote: a tap on a locked level says why it does not open ("Level 4 opens when you
// complete level 3."). The level's own button stays disabled as the grid builds it; its lock
// marker carries the button that calls Tell with the level's number, and goes with the lock when
// the level opens. The note stays `seconds` (real time), or until the next tap.
//
// Main thread only.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Text;
}  // namespace sb

namespace game {

class LockedLevelNote : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LockedLevelNote";
  static void describe(sb::TypeBuilder<LockedLevelNote>& t);

  sb::Ref<sb::Object> note;  // the panel; inactive in the scene
  sb::Ref<sb::Text> noteText;
  float seconds = 4.0f;

  // Tells why level `level` (1 to 10) is locked.
  void Tell(int32_t level);

  void update() override;

 private:
  float shown_ = 0.0f;
};

}  // namespace game
