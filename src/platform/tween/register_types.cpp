/*
 * Adds TweenMove to the registry passed in, keeping no state of its own.
 */
#include "platform/tween/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/tween/tween_move.h"

namespace sb {

void registerTweenTypes(Registry& registry) {
  registry.add<TweenMove>();
}

}  // namespace sb
