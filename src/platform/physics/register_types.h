#pragma once
// Registration of the physics component types (BoxCollider, Rigidbody) with a registry.

namespace sb {

class Registry;

// Adds BoxCollider and Rigidbody; call once per registry, before loading scenes that use them.
void registerPhysicsTypes(Registry& registry);

}  // namespace sb
