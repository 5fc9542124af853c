/*
 * Registers the component types here, so callers of the header need only a forward-declared
 * Registry.
 */
#include "platform/physics/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

namespace sb {

void registerPhysicsTypes(Registry& registry) {
  registry.add<BoxCollider>();
  registry.add<Rigidbody>();
}

}  // namespace sb
