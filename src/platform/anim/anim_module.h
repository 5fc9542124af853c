#pragma once
// AnimModule: steps every enabled Animator in frame step 5. The app adds it after the
// TweenModule, so animators run after tweens. Animators enrol themselves when they wake; the
// module drops those whose object has been destroyed. A frame does not allocate.

#include <vector>

#include "platform/core/module.h"
#include "platform/core/object_ref.h"

namespace sb {

class Animator;
class Object;

class AnimModule : public Module {
 public:
  // Enrols an animator (once; a second call is ignored).
  void add(Animator& animator);
  size_t animatorCount() const { return entries_.size(); }

  void animate(World& world, float dt) override;

 private:
  struct Entry {
    Ref<Object> owner;  // null once the animator's object is gone
    Animator* animator;
  };
  std::vector<Entry> entries_;
};

}  // namespace sb
