#pragma once
// LoadingIndicator: the loading overlay's sign that the game is on its way, which claims no
// progress it cannot know: a short block sweeps to and fro along the bar, in real time, so it
// moves the same on every screen and also while the game time stands (a restart from pause).
//
// `block` is the sweeping block (its UIRect's x position is written); `travel` is how far its
// centre moves each way from the middle of the bar, in reference px; one sweep there and back
// takes `period` seconds. Main thread only; writes a float a frame and allocates nothing.

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
}

namespace game {

class LoadingIndicator : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LoadingIndicator";
  static void describe(sb::TypeBuilder<LoadingIndicator>& t);

  sb::Ref<sb::Object> block;
  float travel = 180.0f;  // reference px each way from the bar's middle
  float period = 1.6f;    // seconds for a sweep there and back

  // Where the block's centre sits now, in reference px from the bar's middle.
  float offset() const;

  void onEnable() override;
  void update() override;

 private:
  float seconds_ = 0.0f;  // real time since the overlay came up
};

}  // namespace game
