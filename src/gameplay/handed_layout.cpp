/*
 * Mirrors the listed interface elements once, in awake(), when the stored hand setting is 2; any
 * other value leaves the scene's layout alone.
 */
#include "gameplay/handed_layout.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"
#include "state/stored_keys.h"

namespace game {

void HandedLayout::awake() {
  leftHanded_ = world().store().getInt(stored::kLeftHanded) == 2;
  if (!leftHanded_) return;
  for (const sb::Ref<sb::Object>& o : mirrored) {
    sb::UIRect* r = o ? o->getComponent<sb::UIRect>() : nullptr;
    if (!r) continue;
    // Anchor 0.1, pivot 0 and x 40 become 0.9, 1 and -40. An element listed twice would be
    // mirrored back.
    r->anchor.x = 1.0f - r->anchor.x;
    r->pivot.x = 1.0f - r->pivot.x;
    r->position.x = -r->position.x;
  }
}

void HandedLayout::describe(sb::TypeBuilder<HandedLayout>& t) {
  t.field("mirrored", &HandedLayout::mirrored);
}

}  // namespace game
