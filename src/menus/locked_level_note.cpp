/*
 * Tell() fills and shows the note and restarts its clock; update() then adds up frame time and
 * hides the note once the limit is reached.
 */
#include "menus/locked_level_note.h"

#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace game {

void LockedLevelNote::Tell(int32_t level) {
  if (sb::Text* t = noteText.get())
    t->text = sb::texts(world()).format(
        "level_opens_after",
        {{"level", std::to_string(level)}, {"previous", std::to_string(level - 1)}});
  if (sb::Object* n = note.get()) n->setActive(true);
  // A second tap while the note is up gives it the full time again.
  shown_ = 0.0f;
}

void LockedLevelNote::update() {
  sb::Object* n = note.get();
  if (!n || !n->activeSelf()) return;
  // Unscaled time keeps the count running even when game time is slowed or stopped.
  shown_ += world().unscaledDeltaTime();
  if (shown_ >= seconds) n->setActive(false);
}

void LockedLevelNote::describe(sb::TypeBuilder<LockedLevelNote>& t) {
  t.field("note", &LockedLevelNote::note);
  t.field("noteText", &LockedLevelNote::noteText);
  t.field("seconds", &LockedLevelNote::seconds);
  t.op("Tell", &LockedLevelNote::Tell);
}

}  // namespace game
