/*
 * Adds the anim module's component type to the given registry.
 */
#include "platform/anim/register_types.h"

#include "platform/anim/animator.h"
#include "platform/core/type_registry.h"

namespace sb {

void registerAnimTypes(Registry& registry) {
  registry.add<Animator>();
}

}  // namespace sb
