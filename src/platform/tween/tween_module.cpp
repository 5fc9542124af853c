/*
 * Steps the running moves once per frame, compacting their list in place so that survivors keep
 * the order they were started in. Finished moves pass their callbacks to a second list, called
 * only once stepping is over, because a callback may add to or clear the list being walked.
 */
#include "platform/tween/tween_module.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include <glm/common.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

namespace {

// Frame times are sums of floats; a tween of 4 s is done after 240 frames of 1/60 s, not 241.
constexpr double kTimeEpsilon = 1e-6;

// InOutSine at t = 0.25 gives 0.5 - 0.5 * 0.707, about 0.146; at t = 0.5 it gives 0.5.
float eased(Ease ease, float t) {
  switch (ease) {
    case Ease::InOutSine:
      return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
    case Ease::Linear:
      break;
  }
  return t;
}

}  // namespace

TweenId TweenModule::moveLocal(Object& object, glm::vec3 target, float seconds,
                               std::function<void()> onComplete, Ease ease) {
  if (std::isnan(target.x) || std::isnan(target.y) || std::isnan(target.z)) {
    object.world().log().write("Tween of '" + object.name() +
                               "': target is not a number; not started");
    return 0;
  }
  // Written as a negation so that NaN, which fails every comparison, lands here too.
  if (!(seconds >= 0.0f)) {
    object.world().log().write("Tween of '" + object.name() + "': time " + std::to_string(seconds) +
                               " s is not a duration; moving at once");
    seconds = 0.0f;
  }
  const TweenId id = nextId_++;
  tweens_.push_back(Tween{id, Ref<Object>(&object), object.transform().localPosition(), target,
                          static_cast<double>(seconds), 0.0, ease, std::move(onComplete)});
  return id;
}

void TweenModule::cancelAll() {
  tweens_.clear();
  finished_.clear();
}

bool TweenModule::cancel(TweenId id) {
  auto it =
      std::find_if(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
  if (it == tweens_.end()) return false;
  tweens_.erase(it);
  return true;
}

bool TweenModule::running(TweenId id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [id](const Tween& t) { return t.id == id; });
}

void TweenModule::animate(World&, float dt) {
  size_t kept = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = tweens_[i];
    Object* o = t.object.get();
    if (!o) continue;  // destroyed: dropped without its completion
    t.elapsed += dt;
    // A duration of 0 is done on its first step, so the division below does not meet it.
    const bool done = t.elapsed + kTimeEpsilon >= t.duration;
    if (done) {
      o->transform().setLocalPosition(t.to);
      if (t.onComplete) finished_.push_back(std::move(t.onComplete));
      continue;
    }
    const float f = eased(t.ease, static_cast<float>(t.elapsed / t.duration));
    o->transform().setLocalPosition(glm::mix(t.from, t.to, f));
    // With three tweens and the second done, the third moves from slot 2 to slot 1. The test
    // avoids moving a tween onto itself, which could lose its callback.
    if (kept != i) tweens_[kept] = std::move(t);
    ++kept;
  }
  tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(kept), tweens_.end());

  // Completions last: they may start tweens (appended, first stepped next frame) or cancel all
  // (which empties finished_ and ends this loop).
  for (size_t i = 0; i < finished_.size(); ++i) {
    // Moved out before the call: cancelAll() from inside it clears finished_, which would destroy
    // the function while it runs.
    std::function<void()> call = std::move(finished_[i]);
    call();
  }
  finished_.clear();
}

}  // namespace sb
