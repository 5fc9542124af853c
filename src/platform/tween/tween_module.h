#pragma once
// TweenModule: move tweens, run in frame step 5 (before the animators).
//
// A move tween takes an object's local position from where it is when the tween is started to a
// target over a time of scaled game time, lands exactly on the target at the end, then makes its
// completion call once. Because it writes in step 5, after the per-frame calls, a tween wins over
// a path follower that posed the same object earlier in the frame.
//
// Completion calls run after the frame's tweens have all been stepped, in the order the tweens
// finished; a completion may start new tweens (they first move in the next frame) or cancel all
// (the completions still waiting in that frame are then not made). A tween whose object has
// been destroyed is dropped without its completion. Several tweens on one object all run; the
// one started last writes last.
//
// Cost: starting a tween may allocate (its completion's captures); a frame of running tweens
// does not allocate. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/module.h"
#include "platform/core/object_ref.h"

namespace sb {

class Object;

enum class Ease {
  Linear,     // constant speed: chained tweens run on without stopping at the joints
  InOutSine,  // starts and stops gently
};

// Names one running tween; 0 is never a tween.
using TweenId = uint64_t;

class TweenModule : public Module {
 public:
  // Starts moving `object`'s local position to `target` over `seconds` of game time. A negative
  // or NaN time is logged and taken as 0 (the tween lands in the next frame). A NaN target is
  // logged and starts nothing (returns 0; no completion call).
  TweenId moveLocal(Object& object, glm::vec3 target, float seconds,
                    std::function<void()> onComplete = {}, Ease ease = Ease::Linear);
  // Stops every tween; no completion calls (also none still waiting in the current frame).
  void cancelAll();
  // Stops one tween without its completion call; false when it is not running.
  bool cancel(TweenId id);
  bool running(TweenId id) const;
  size_t runningCount() const { return tweens_.size(); }

  void animate(World& world, float dt) override;

 private:
  struct Tween {
    TweenId id;
    Ref<Object> object;
    glm::vec3 from, to;
    double duration, elapsed;
    Ease ease;
    std::function<void()> onComplete;
  };

  std::vector<Tween> tweens_;
  std::vector<std::function<void()>> finished_;  // completions of this frame, in order
  TweenId nextId_ = 1;
};

}  // namespace sb
