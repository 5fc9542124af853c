#include "platform/anim/anim_module.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/object.h"

namespace sb {

void AnimModule::add(Animator& animator) {
  for (const Entry& e : entries_)
    if (e.animator == &animator && e.owner) return;
  entries_.push_back({Ref<Object>(&animator.object()), &animator});
}

void AnimModule::animate(World&, float dt) {
  // Drop the animators of destroyed objects first; their pointers are not touched again.
  std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
  for (size_t i = 0; i < entries_.size(); ++i) {
    Animator* a = entries_[i].animator;
    if (entries_[i].owner && a->isActiveAndEnabled()) a->animate(dt);
  }
}

}  // namespace sb
