/*
 * The delay runs from start(); the timed call reaches OffObject through the name registered in
 * describe().
 */
#include "gameplay/off.h"

#include "platform/core/object.h"

namespace game {

void Off::start() {
  invoke(Op::kOffObject, time);
}

void Off::OffObject() {
  object().setActive(false);
}

void Off::describe(sb::TypeBuilder<Off>& t) {
  t.field("time", &Off::time);
  t.op(Op::kOffObject, &Off::OffObject);
}

}  // namespace game
