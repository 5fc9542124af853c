#pragma once
// Registration of the renderer's component types: MeshRenderer, Camera, Light.

namespace sb {

class Registry;

// Adds the render components to `registry` (once per registry).
void registerRenderTypes(Registry& registry);

}  // namespace sb
