/*
 * Shows a warning when a train enters the volume and books a timed call that hides it again. The
 * call finds TextOff by the name registered in describe(), so both must use the same constant.
 */
#include "gameplay/reduce_speed_indicator.h"

#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace game {

void ReduceSpeedIndicator::onTriggerEnter(sb::Collider& other) {
  if (!other.object().compareTag("Train")) return;
  if (sb::Object* text = reduceSpeedText.get()) text->setActive(true);
  invoke(Op::kTextOff, 2.0f);
}

void ReduceSpeedIndicator::TextOff() {
  if (sb::Object* text = reduceSpeedText.get()) text->setActive(false);
}

void ReduceSpeedIndicator::describe(sb::TypeBuilder<ReduceSpeedIndicator>& t) {
  t.field("reduceSpeedText", &ReduceSpeedIndicator::reduceSpeedText);
  t.op(Op::kTextOff, &ReduceSpeedIndicator::TextOff);
}

}  // namespace game
