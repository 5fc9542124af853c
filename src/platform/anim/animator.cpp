/*
 * Stores named boolean values and turns two of them into motion. Setting a value moves nothing by
 * itself: awake enrols the animator with the AnimModule, whose later calls to animate read the
 * values and advance the pose and the blink by dt. The two motions keep separate progress and
 * share only the stored values.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "platform/anim/anim_module.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sb {

bool Animator::declared(const std::string& name) const {
  return name == parameter || name == blinkParameter ||
         std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

void Animator::setBool(const std::string& name, bool value) {
  // Each name has one entry, so the check for a declared name, and its log line, happen only the
  // first time that name is set.
  for (auto& [n, v] : values_) {
    if (n != name) continue;
    v = value;
    return;
  }
  if (!declared(name))
    world().log().write("Animator on '" + object().name() + "': no parameter \"" + name +
                        "\" is declared; kept anyway");
  values_.emplace_back(name, value);
}

bool Animator::getBool(const std::string& name) const {
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  return false;
}

void Animator::awake() {
  if (AnimModule* m = world().module<AnimModule>())
    m->add(*this);
  else
    world().log().write("Animator on '" + object().name() + "': the world runs no animators");
}

void Animator::animate(float dt) {
  if (!parameter.empty()) stepPose(dt);
  if (!blinkParameter.empty()) stepBlink(dt);
}

void Animator::stepPose(float dt) {
  const float goal = getBool(parameter) ? 1.0f : 0.0f;
  const float before = progress_;
  if (!primed_) {
    progress_ = goal;
  } else if (progress_ != goal) {
    // A full move takes duration seconds: with duration 2 and dt 0.5 the step is 0.25, so four
    // steps. A duration of zero or less finishes in one. The clamps land exactly on goal, which
    // the equality tests rely on.
    const float step = duration > 0.0f ? dt / duration : 1.0f;
    progress_ =
        goal > progress_ ? std::min(goal, progress_ + step) : std::max(goal, progress_ - step);
  }
  // Before the first write primed_ is false, so the off pose is applied even though progress_ has
  // stayed at 0.
  if (primed_ && progress_ == before) return;  // at rest: leave the target alone
  primed_ = true;
  // An unset target means this object; a target that was set and has since been destroyed means
  // nothing to move (never this object by mistake).
  Object* t = target.get();
  if (t) hadTarget_ = true;
  if (!t && !hadTarget_) t = &object();
  if (!t) return;
  const float e = progress_ * progress_ * (3.0f - 2.0f * progress_);  // smoothstep
  t->transform().setLocalPosition(glm::mix(offPosition, onPosition, e));
  t->transform().setLocalRotation(glm::slerp(offRotation, onRotation, e));
}

void Animator::showBlinkPhase(int phase) {
  blinkPhase_ = phase;
  // Phase 0 lights indexes 0, 2, 4 and phase 1 lights 1, 3, 5; a negative phase lights none.
  for (size_t i = 0; i < blinkTargets.size(); ++i)
    if (Object* o = blinkTargets[i].get()) o->setActive(phase >= 0 && (i % 2 == 0) == (phase == 0));
}

void Animator::stepBlink(float dt) {
  const bool held = getBool(blinkParameter);
  if (!held) {
    if (blinking_) {
      blinking_ = false;
      showBlinkPhase(-1);  // all dark
    }
    return;
  }
  // Restarting from zero makes each blink open on phase 0. blinkPhase_ is -1 at that point, so the
  // phase is shown at once.
  if (!blinking_) {
    blinking_ = true;
    blinkTime_ = 0.0;
  } else {
    blinkTime_ += dt;
  }
  // The minimum keeps the divisor positive when blinkPeriod is zero or negative. With a period of
  // 1, half is 0.5, and at 1.2 s the count of whole halves is 2, giving phase 0.
  const double half = std::max(0.5 * blinkPeriod, 0.01);
  const int phase = static_cast<int>(std::fmod(std::floor(blinkTime_ / half), 2.0));
  if (phase != blinkPhase_) showBlinkPhase(phase);
}

void Animator::describe(TypeBuilder<Animator>& t) {
  t.field("parameters", &Animator::parameters);
  t.field("parameter", &Animator::parameter);
  t.field("target", &Animator::target);
  t.field("offPosition", &Animator::offPosition);
  t.field("offRotation", &Animator::offRotation);
  t.field("onPosition", &Animator::onPosition);
  t.field("onRotation", &Animator::onRotation);
  t.field("duration", &Animator::duration);
  t.field("blinkParameter", &Animator::blinkParameter);
  t.field("blinkTargets", &Animator::blinkTargets);
  t.field("blinkPeriod", &Animator::blinkPeriod);
  t.op("SetTrue", &Animator::setTrue);
  t.op("SetFalse", &Animator::setFalse);
}

}  // namespace sb
