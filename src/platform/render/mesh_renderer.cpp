/*
 * Lists the renderer with the world's RenderModule on enable, unlists it on disable, destroy or
 * destruction, and works out how large its mesh is. Nothing here sets module_; that is left to
 * RenderModule, and while it is null the removals do nothing and bounds are worked out without it.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/path/track_mesh.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/render_module.h"

namespace sb {

MeshRenderer::~MeshRenderer() {
  if (module_) module_->remove(*this);
}

void MeshRenderer::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
}

void MeshRenderer::onDisable() {
  if (module_) module_->remove(*this);
}

void MeshRenderer::onDestroy() {
  if (module_) module_->remove(*this);
}

bool MeshRenderer::localBounds(glm::vec3& min, glm::vec3& max) const {
  if (mesh != "track" && mesh != "road") return shapeBounds(mesh, min, max);
  if (module_) {
    // The module's answer is final: if it has no local mesh for this renderer the bounds are
    // unknown, and none is built here in its place.
    if (const MeshData* m = module_->localMesh(*this)) return meshBounds(*m, min, max);
    return false;
  }
  // No renderer running: build the mesh just for its bounds (the path's own space).
  const Path* p = path.get();
  // A null path gives false before it is dereferenced.
  return p && meshBounds(mesh == "road" ? buildRoadMesh(*p) : buildTrackMesh(*p), min, max);
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh);
  t.field("color", &MeshRenderer::color);
  t.field("emissive", &MeshRenderer::emissive);
  t.field("sway", &MeshRenderer::sway);
  t.field("path", &MeshRenderer::path);
  t.field("isStatic", &MeshRenderer::isStatic);
  t.field("segments", &MeshRenderer::segments);
  t.field("castShadow", &MeshRenderer::castShadow);
  t.field("alpha", &MeshRenderer::alpha);
  t.field("roughness", &MeshRenderer::roughness);
  t.field("metallic", &MeshRenderer::metallic);
  t.field("surface", &MeshRenderer::surface);
}

}  // namespace sb
