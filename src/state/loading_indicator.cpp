#include "state/loading_indicator.h"

#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"

namespace game {

float LoadingIndicator::offset() const {
  if (period <= 0.0f) return 0.0f;
  // A sine: out to +travel, back through the middle to -travel and home, slowing at the ends.
  const float phase = std::fmod(seconds_, period) / period;
  return travel * std::sin(phase * 6.2831853f);
}

void LoadingIndicator::onEnable() {
  seconds_ = 0.0f;
}

void LoadingIndicator::update() {
  seconds_ += world().unscaledDeltaTime();
  sb::Object* b = block.get();
  if (!b) return;
  if (sb::UIRect* rect = b->getComponent<sb::UIRect>()) rect->position.x = offset();
}

void LoadingIndicator::describe(sb::TypeBuilder<LoadingIndicator>& t) {
  t.field("block", &LoadingIndicator::block);
  t.field("travel", &LoadingIndicator::travel);
  t.field("period", &LoadingIndicator::period);
}

}  // namespace game
