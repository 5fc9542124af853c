/*
 * Turns Play and Stop into moves run by the world's TweenModule, with running_ holding the id of
 * the current one, or 0.
 */
#include "platform/tween/tween_move.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

namespace {

TweenModule* tweensOf(Component& c) {
  TweenModule* m = c.world().module<TweenModule>();
  if (!m)
    c.world().log().write("TweenMove on '" + c.object().name() + "': the world runs no tweens");
  return m;
}

}  // namespace

void TweenMove::play() {
  TweenModule* tweens = tweensOf(*this);
  if (!tweens) return;
  if (running_) tweens->cancel(running_);
  Ref<Object> self(&object());
  running_ = tweens->moveLocal(
      object(), target, duration,
      [this, self] {
        // Another completion in the same frame may have destroyed the object, so `this` is used
        // only after this check.
        if (!self) return;
        // Cleared before the event, so that a binding that calls play() again keeps its new id.
        running_ = 0;
        onComplete.invoke();
      },
      easeInOut ? Ease::InOutSine : Ease::Linear);
}

void TweenMove::stop() {
  if (!running_) return;
  if (TweenModule* tweens = world().module<TweenModule>()) tweens->cancel(running_);
  running_ = 0;
}

bool TweenMove::playing() const {
  const TweenModule* tweens = world().module<TweenModule>();
  // The module is asked as well, since its cancelAll() leaves running_ set.
  return running_ && tweens && tweens->running(running_);
}

void TweenMove::describe(TypeBuilder<TweenMove>& t) {
  t.field("target", &TweenMove::target);
  t.field("duration", &TweenMove::duration);
  t.field("easeInOut", &TweenMove::easeInOut);
  t.field("onComplete", &TweenMove::onComplete);
  t.op("Play", &TweenMove::play);
  t.op("Stop", &TweenMove::stop);
}

}  // namespace sb
