/*
 * Adds the component types the renderer gathers its frames from to a type registry, one add call
 * for each; a further render component takes its include and one more line here.
 */
#include "platform/render/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/lamps.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sky.h"
#include "platform/render/static_meshes.h"

namespace sb {

void registerRenderTypes(Registry& registry) {
  registry.add<MeshRenderer>();
  registry.add<StaticMeshes>();
  registry.add<Camera>();
  registry.add<Light>();
  registry.add<ParticleEmitter>();
  registry.add<Sky>();
  registry.add<Lamps>();
}

}  // namespace sb
