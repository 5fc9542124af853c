#pragma once
// TweenMove: a move tween that scene content starts through a binding (a camera drifting in a
// cut-scene, a prop sliding aside): its object's local position goes to `target` over `duration`
// seconds of game time when Play is called, then `onComplete` runs once.
//
// Needs the world's TweenModule; without one, Play logs the fault and does nothing.

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_module.h"

namespace sb {

class TweenMove : public Component {
 public:
  static constexpr const char* kTypeName = "TweenMove";

  // Starts the move from where the object is now; a move already under way is stopped first
  // (without its completion).
  void play();
  // Stops the move without the completion.
  void stop();
  bool playing() const;

  static void describe(TypeBuilder<TweenMove>& t);

  glm::vec3 target{0.0f};
  float duration = 1.0f;
  bool easeInOut = false;
  Event onComplete;

 private:
  TweenId running_ = 0;
};

}  // namespace sb
