#include "platform/render/render_module.h"

// The module's mesh cache: the built-in shapes' meshes, shared by every renderer of a shape, and
// the meshes of tracks and roads, one per path.

#include "platform/path/path.h"
#include "platform/path/track_mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/static_meshes.h"
#include "platform/render/surface.h"

namespace sb {

namespace {

// The track's and the road's parts as the shader draws them: steel rails that shine, wooden
// sleepers, matte ballast; asphalt with painted lines.
TrackMeshStyle trackStyle() {
  TrackMeshStyle s;
  s.railSurface = surfaceMaterial(0.35f, true, "");
  s.sleeperSurface = surfaceMaterial(0.85f, false, "wood");
  s.bedSurface = surfaceMaterial(0.95f, false, "ballast");
  return s;
}

RoadMeshStyle roadStyle() {
  RoadMeshStyle s;
  s.surface = surfaceMaterial(0.9f, false, "asphalt");
  s.lineSurface = surfaceMaterial(0.7f, false, "");
  return s;
}

}  // namespace

// --- Shapes --------------------------------------------------------------------------------------

RenderModule::Shape* RenderModule::shapeFor(const MeshRenderer& r) {
  if (r.mesh == "track" || r.mesh == "road") return trackShape(r);
  return namedShape(r.mesh, r.segments);
}

RenderModule::Shape* RenderModule::namedShape(const std::string& name, int32_t segmentCount) {
  const bool round = name == "cylinder" || name == "cone" || name == "sphere" || name == "grid";
  const int segments = std::clamp(segmentCount, 3, 128);
  const std::string key = round ? name + "/" + std::to_string(segments) : name;
  auto it = shapes_.find(key);
  if (it != shapes_.end()) return it->second.get();
  auto shape = std::make_unique<Shape>();
  if (!makeShape(name, segments, shape->mesh)) return nullptr;
  meshBounds(shape->mesh, shape->min, shape->max);
  return shapes_.emplace(key, std::move(shape)).first->second.get();
}

// Tracks and roads are built in the path's local space; a renderer on another object than its path
// sees the mesh moved into its own space (the relative pose at build time).
RenderModule::Shape* RenderModule::trackShape(const MeshRenderer& r) {
  const Path* path = r.path.get();
  if (!path) return nullptr;
  const TrackKey key{path, r.mesh == "road"};
  auto it = tracks_.find(key);
  if (it != tracks_.end()) return it->second.get();
  auto shape = std::make_unique<Shape>();
  shape->mesh = key.road ? buildRoadMesh(*path, roadStyle()) : buildTrackMesh(*path, trackStyle());
  if (&path->object() != &r.object()) {
    BatchSource src{&shape->mesh,
                    glm::inverse(r.object().transform().localToWorld()) *
                        path->object().transform().localToWorld(),
                    glm::vec4(1.0f), false};
    MeshData moved;
    StaticBatcher::bake(src, moved);
    shape->mesh = std::move(moved);
  }
  if (!meshBounds(shape->mesh, shape->min, shape->max)) return nullptr;
  return tracks_.emplace(key, std::move(shape)).first->second.get();
}

// A shape goes to the GPU when first drawn on its own: most (a level's track, above all) are only
// ever drawn merged into a static batch, and a second copy of their vertices is a level's load
// spent for nothing.
bool RenderModule::uploaded(Shape& shape) {
  if (!shape.uploaded) {
    shape.gpu = backend_->createMesh(shape.mesh);
    shape.uploaded = true;
  }
  return shape.gpu != 0;
}

const MeshData* RenderModule::localMesh(const MeshRenderer& r) {
  Shape* s = shapeFor(r);
  return s ? &s->mesh : nullptr;
}

const MeshData* RenderModule::partMesh(const StaticMeshes& g, size_t i) {
  return shapeMesh(g.shapeOf(i), g.segmentsOf(i));
}

const MeshData* RenderModule::shapeMesh(const std::string& name, int32_t segments) {
  if (name == "track" || name == "road") return nullptr;
  Shape* s = namedShape(name, segments);
  return s ? &s->mesh : nullptr;
}
}  // namespace sb
