/*
 * Settles what switching a component on or off sets in motion, and hands timed calls and routines
 * to the world, which does the waiting.
 */
#include "platform/core/component.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

Transform& Component::transform() const {
  return object_->transform();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
  // Setting the same state again must not repeat onEnable or onDisable.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_->activeInHierarchy()) return;
  if (enabled) {
    // On an inactive object this point is not reached: only the flag changes.
    object_->wake(*this);
  } else if (notifiedEnabled_) {
    // Cleared before the callback, so an onDisable that calls setEnabled itself cannot be notified
    // twice for one onEnable.
    notifiedEnabled_ = false;
    onDisable();
  }
}

void Component::invoke(std::string_view op, float seconds) {
  invoke(op, seconds, Value{});
}

void Component::invoke(std::string_view op, float seconds, Value arg) {
  const OpInfo* info = type_ ? type_->op(op) : nullptr;
  if (!info) {
    world().log().write("invoke: " + (type_ ? type_->name : std::string("?")) +
                        " has no operation \"" + std::string(op) + "\"");
    return;
  }
  world().scheduleCall(*this, *info, seconds, std::move(arg));
}

void Component::startRoutine(float seconds, std::function<void()> step) {
  world().startRoutine(*this, seconds, std::move(step));
}

}  // namespace sb
