#include "platform/render/render_module.h"

// Sections: construction · component lists · shapes · static batches · gathering a frame ·
// drawing and screenshots.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/track_mesh.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_backend.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/png_writer.h"
#include "platform/render/static_batcher.h"
#include "platform/render/static_meshes.h"
#include "platform/render/window.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

bool castsShadow(const MeshRenderer& r) {
  return r.castShadow && !r.emissive && !r.isStatic;
}

// The object whose parts share one ground height for their shadows.
const Object* shadowGroup(const MeshRenderer& r) {
  return r.object().parent() ? r.object().parent() : &r.object();
}

// A lamp's halo, a little larger than the lamp.
Glow glowOf(glm::vec3 lo, glm::vec3 hi, glm::vec3 color) {
  return {0.5f * (lo + hi), 1.2f * glm::length(hi - lo) + 0.3f, color};
}

// A static mesh's colour as its batch's vertices carry it: the alpha (which no material reads) is
// 1 plus how far the mesh sways in the wind, for the mesh shader.
glm::vec4 bakedColor(glm::vec3 color, float sway) {
  return glm::vec4(color, 1.0f + std::max(sway, 0.0f));
}

// A static renderer, and element `i` of a StaticMeshes whose object's matrix is `world`, as what
// a batch merges (`mesh`: its local mesh, or null while it is still to be looked up).
BatchSource sourceOf(const MeshRenderer& r, const MeshData* mesh) {
  return {mesh, r.transform().localToWorld(), bakedColor(r.color, r.sway), r.emissive};
}
BatchSource sourceOf(const StaticMeshes& g, size_t i, const glm::mat4& world,
                     const MeshData* mesh) {
  return {mesh, world * g.localMatrix(i), bakedColor(g.colorOf(i), g.swayOf(i)), g.emissiveOf(i)};
}

Glow glowOfSource(const BatchSource& s) {
  glm::vec3 lo, hi, wlo, whi;
  meshBounds(*s.mesh, lo, hi);
  transformBounds(s.model, lo, hi, wlo, whi);
  return glowOf(wlo, whi, glm::vec3(s.color));
}

}  // namespace

// --- Construction --------------------------------------------------------------------------------

RenderModule::RenderModule() : backend_(std::make_unique<NullBackend>()) {}

RenderModule::RenderModule(std::unique_ptr<RenderBackend> backend, std::unique_ptr<Window> window)
    : backend_(std::move(backend)), window_(std::move(window)) {}

RenderModule::~RenderModule() {
  // Components may outlive the module (the world tears down modules and objects in its own order).
  for (Listed& e : renderers_) {
    e.renderer->module_ = nullptr;
    e.renderer->slot_ = -1;
  }
  for (StaticMeshes* g : groups_) g->module_ = nullptr;
  for (Camera* c : cameras_) c->module_ = nullptr;
  for (Light* l : lights_) l->module_ = nullptr;
  releaseBatches();
  dropBuild();
  for (auto& [name, shape] : shapes_) backend_->destroyMesh(shape->gpu);
  for (auto& [path, shape] : tracks_) backend_->destroyMesh(shape->gpu);
  backend_.reset();  // before the window whose context it uses
}

void RenderModule::input(World& world) {
  if (frameStartDue_) {
    frameStart_ = std::chrono::steady_clock::now();
    frameStartDue_ = false;
  }
  if (window_) window_->pumpEvents(world);
}

// --- Component lists -----------------------------------------------------------------------------

void RenderModule::add(MeshRenderer& r) {
  if (r.module_ == this) return;
  if (r.module_) r.module_->remove(r);
  r.module_ = this;
  r.slot_ = static_cast<int32_t>(renderers_.size());
  Listed entry;
  entry.renderer = &r;
  renderers_.push_back(std::move(entry));
}

void RenderModule::remove(MeshRenderer& r) {
  if (r.module_ != this || r.slot_ < 0) return;
  const auto slot = static_cast<size_t>(r.slot_);
  unbake(renderers_[slot]);
  if (renderers_[slot].pending >= 0) leaveBuild(static_cast<size_t>(renderers_[slot].pending));
  if (slot + 1 != renderers_.size()) {
    renderers_[slot] = std::move(renderers_.back());
    renderers_[slot].renderer->slot_ = static_cast<int32_t>(slot);
  }
  renderers_.pop_back();
  r.module_ = nullptr;
  r.slot_ = -1;
}

void RenderModule::add(StaticMeshes& g) {
  if (g.module_ == this) return;
  if (g.module_) g.module_->remove(g);
  g.module_ = this;
  g.baked_ = false;
  groups_.push_back(&g);
  groupsPending_ = true;  // merged at the next scene load or drawn frame
}

void RenderModule::remove(StaticMeshes& g) {
  if (g.module_ != this) return;
  unbake(g);
  for (size_t i = 0; i < build_.owners.size(); ++i)
    if (build_.owners[i].group == &g) leaveBuild(i);
  std::erase(groups_, &g);
  g.module_ = nullptr;
}

void RenderModule::add(Camera& c) {
  if (c.module_ == this) return;
  c.module_ = this;
  cameras_.push_back(&c);
}
void RenderModule::remove(Camera& c) {
  if (c.module_ != this) return;
  std::erase(cameras_, &c);
  c.module_ = nullptr;
}
void RenderModule::add(Light& l) {
  if (l.module_ == this) return;
  l.module_ = this;
  lights_.push_back(&l);
}
void RenderModule::remove(Light& l) {
  if (l.module_ != this) return;
  std::erase(lights_, &l);
  l.module_ = nullptr;
}

// Lists every enabled render component on an active object: for a module added after objects
// were created, and after each scene load as a check on the enable and disable calls.
void RenderModule::rescan(World& world) {
  scanned_ = true;
  for (const auto& o : world.objects()) {
    if (!o->activeInHierarchy() || o->destroyRequested()) continue;
    for (const auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (auto* r = dynamic_cast<MeshRenderer*>(c.get()))
        add(*r);
      else if (auto* g = dynamic_cast<StaticMeshes*>(c.get()))
        add(*g);
      else if (auto* cam = dynamic_cast<Camera*>(c.get()))
        add(*cam);
      else if (auto* l = dynamic_cast<Light*>(c.get()))
        add(*l);
    }
  }
}

// --- Shapes --------------------------------------------------------------------------------------

RenderModule::Shape* RenderModule::shapeFor(const MeshRenderer& r) {
  if (r.mesh == "track" || r.mesh == "road") return trackShape(r);
  return namedShape(r.mesh, r.segments);
}

RenderModule::Shape* RenderModule::namedShape(const std::string& name, int32_t segmentCount) {
  const bool round = name == "cylinder" || name == "cone" || name == "sphere";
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
  shape->mesh = key.road ? buildRoadMesh(*path) : buildTrackMesh(*path);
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

// --- Static batches ------------------------------------------------------------------------------

void RenderModule::sceneLoaded(World& world) {
  lastWorld_ = &world;
  rescan(world);
  // Tracks of the old scene's paths: their paths are gone (new paths may reuse the addresses).
  std::erase_if(tracks_, [&](auto& kv) {
    for (const Listed& e : renderers_)
      if (e.renderer->path.get() == kv.first.path) return false;
    backend_->destroyMesh(kv.second->gpu);
    return true;
  });
  if (!backend_->drawsFrames()) return;
  // The old scene's batches show what is gone; the new ones are built from the next drawn frame
  // on, after the scene's start() calls have shown what they show.
  releaseBatches();
  dropBuild();
  groupsPending_ = true;
  holding_ = true;
  loadedThisFrame_ = true;
}

void RenderModule::releaseBatches() {
  for (Batch& b : batches_) backend_->destroyMesh(b.gpu);
  batches_.clear();
  for (Listed& e : renderers_) e.batch = -1;
  for (StaticMeshes* g : groups_) g->baked_ = false;
}

void RenderModule::dropBuild() {
  for (Batch& b : build_.batches) backend_->destroyMesh(b.gpu);
  build_ = BatchBuild{};
  for (Listed& e : renderers_) e.pending = -1;
}

void RenderModule::leaveBuild(size_t source) {
  build_.owners[source].gone = true;
  build_.sources[source].mesh = nullptr;
}

// Lists every static renderer and StaticMeshes element as a source; their meshes are looked up
// in the steps that follow.
void RenderModule::startBuild() {
  dropBuild();
  build_.active = true;
  groupsPending_ = false;
  for (Listed& e : renderers_) {
    MeshRenderer& r = *e.renderer;
    if (!r.isStatic) continue;
    e.pending = static_cast<int32_t>(build_.sources.size());
    build_.sources.push_back(sourceOf(r, nullptr));
    build_.owners.push_back({&r, nullptr, 0, r.transform().version()});
  }
  for (StaticMeshes* g : groups_) {
    const glm::mat4 world = g->transform().localToWorld();
    for (size_t i = 0, n = g->count(); i < n; ++i) {
      build_.sources.push_back(sourceOf(*g, i, world, nullptr));
      build_.owners.push_back({nullptr, g, static_cast<uint32_t>(i), g->transform().version()});
    }
  }
}

// Steps while the drawn frame's budget lasts; at least one in a frame that did not load a scene,
// so that a build always ends.
void RenderModule::advanceBuild() {
  const bool loaded = loadedThisFrame_;
  loadedThisFrame_ = false;
  const auto within = [&] {
    if (std::isinf(buildBudget_)) return true;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - frameStart_;
    return spent.count() < buildBudget_;
  };
  if (!loaded && !buildStep()) return;
  while (build_.active && within())
    if (!buildStep()) return;
}

// One step of the build; false once it has ended.
bool RenderModule::buildStep() {
  if (build_.found < build_.sources.size()) {
    findMeshes();
  } else if (!build_.planned) {
    build_.plans = StaticBatcher().plan(build_.sources);
    build_.planned = true;
  } else if (build_.batches.size() < build_.plans.size()) {
    bakeNextBatch();
  } else {
    completeBuild();
    return false;
  }
  return true;
}

// Looks up the next sources' meshes: a run of shared shapes, or up to the first that had to be
// made (a track's mesh is most of a step).
void RenderModule::findMeshes() {
  const size_t made = shapes_.size() + tracks_.size();
  for (size_t n = 0; n < 256 && build_.found < build_.sources.size(); ++n) {
    const size_t i = build_.found++;
    const SourceOwner& o = build_.owners[i];
    if (!o.gone)
      build_.sources[i].mesh = o.renderer ? localMesh(*o.renderer) : partMesh(*o.group, o.part);
    if (shapes_.size() + tracks_.size() != made) return;
  }
}

void RenderModule::bakeNextBatch() {
  StaticBatch sb = StaticBatcher().bakeBatch(build_.sources, build_.plans[build_.batches.size()]);
  Batch b;
  b.emissive = sb.emissive;
  b.min = sb.min;
  b.max = sb.max;
  b.sections = std::move(sb.sections);
  b.gpu = sb.mesh.empty() ? 0 : backend_->createMesh(sb.mesh);
  for (uint32_t m : sb.members)
    if (build_.sources[m].emissive) b.glows.push_back(glowOfSource(build_.sources[m]));
  build_.batches.push_back(std::move(b));
  build_.baked.push_back(std::move(sb.members));
}

// Runs the build to its end at once (a screenshot).
void RenderModule::finishBuild() {
  while (build_.active && buildStep()) {
  }
}

// The new batches replace the old ones. A batch with a member that left the module after it was
// baked is merged again without it, as after unbake.
void RenderModule::completeBuild() {
  releaseBatches();
  batches_ = std::move(build_.batches);
  for (size_t bi = 0; bi < batches_.size(); ++bi) {
    Batch& b = batches_[bi];
    for (uint32_t m : build_.baked[bi]) {
      const SourceOwner& o = build_.owners[m];
      if (o.gone) {
        b.dirty = true;
      } else if (o.renderer) {
        Listed& e = renderers_[static_cast<size_t>(o.renderer->slot_)];
        e.batch = static_cast<int32_t>(bi);
        e.bakedVersion = o.version;
        b.members.push_back(o.renderer);
      } else {
        b.parts.emplace_back(o.group, o.part);
      }
    }
  }
  for (const SourceOwner& o : build_.owners) {
    if (!o.group || o.gone) continue;
    o.group->baked_ = true;
    o.group->bakedVersion_ = o.version;
  }
  build_.batches.clear();
  dropBuild();
  holding_ = false;
  stats_.staticBatches = static_cast<uint32_t>(batches_.size());
}

// Takes a renderer out of its batch for good (it moved, or was disabled); the batch is merged
// again without it before the next draw.
void RenderModule::unbake(Listed& entry) {
  if (entry.batch < 0) return;
  Batch& b = batches_[static_cast<size_t>(entry.batch)];
  std::erase(b.members, entry.renderer);
  b.dirty = true;
  entry.batch = -1;
}

void RenderModule::unbake(StaticMeshes& g) {
  if (!g.baked_) return;
  for (Batch& b : batches_)
    if (std::erase_if(b.parts, [&](const auto& p) { return p.first == &g; }) > 0) b.dirty = true;
  g.baked_ = false;
}

void RenderModule::rebuildBatch(Batch& b) {
  std::vector<BatchSource> sources;
  for (MeshRenderer* r : b.members)
    if (const MeshData* mesh = localMesh(*r)) sources.push_back(sourceOf(*r, mesh));
  for (const auto& [g, i] : b.parts)
    if (const MeshData* mesh = partMesh(*g, i))
      sources.push_back(sourceOf(*g, i, g->transform().localToWorld(), mesh));
  MeshData merged;
  b.glows.clear();
  for (const BatchSource& s : sources) {
    StaticBatcher::bake(s, merged);
    if (s.emissive) b.glows.push_back(glowOfSource(s));
  }
  backend_->destroyMesh(b.gpu);
  b.gpu = merged.empty() ? 0 : backend_->createMesh(merged);
  b.sections = StaticBatcher::section(merged, StaticBatcher().sectionSize());
  meshBounds(merged, b.min, b.max);
  b.dirty = false;
}

// --- Gathering a frame ---------------------------------------------------------------------------

void RenderModule::gatherCamera() {
  Camera* cam = nullptr;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && (!cam || c->object().sequence() < cam->object().sequence()))
      cam = c;
  RenderFrame& f = frame_;
  f.hasCamera = cam != nullptr;
  if (!cam) return;
  const Transform& t = cam->transform();
  f.eye = t.position();
  f.view = glm::lookAtLH(f.eye, f.eye + t.forward(), t.up());
  const float aspect = f.height > 0 ? static_cast<float>(f.width) / f.height : 16.0f / 9.0f;
  const float nearPlane = std::max(cam->nearPlane, 0.01f);
  f.projection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView(aspect)), aspect,
                                       nearPlane, std::max(cam->farPlane, nearPlane * 2));
  f.useSky = cam->useSky;
  f.skyTop = cam->skyTop;
  f.skyHorizon = cam->skyHorizon;
  f.clearColor = cam->clearColor;
  f.fogStart = cam->fogStart;
  f.fogEnd = cam->fogEnd;
  f.clouds = std::clamp(cam->clouds, 0.0f, 1.0f);

  Light* sun = nullptr;
  for (Light* l : lights_)
    if (l->isActiveAndEnabled() && (!sun || l->object().sequence() < sun->object().sequence()))
      sun = l;
  if (sun) {
    f.toSun = -glm::normalize(sun->transform().forward());
    f.sunColor = sun->color * std::max(sun->intensity, 0.0f);
    f.ambient = sun->ambient;
  } else {
    f.toSun = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.5f));
    f.sunColor = glm::vec3(1.0f, 0.96f, 0.88f);
    f.ambient = glm::vec3(0.42f, 0.46f, 0.55f);
  }
}

void RenderModule::addShadow(const Listed& e, const glm::mat4& model, float groundY) {
  Shape* s = e.shape;
  // The footprint of the local box, a little larger so the shadow shows around the object.
  glm::vec3 c = 0.5f * (s->min + s->max), h = 0.6f * (s->max - s->min);
  glm::vec3 centre(model * glm::vec4(c, 1.0f));
  glm::vec3 ax(model * glm::vec4(h.x, 0.0f, 0.0f, 0.0f)),
      az(model * glm::vec4(0.0f, 0.0f, h.z, 0.0f));
  ax.y = az.y = 0.0f;
  BlobShadow b;
  b.center = {centre.x, groundY + 0.03f, centre.z};
  b.axisX = ax;
  b.axisZ = az;
  frame_.shadows.push_back(b);
}

// The scene's meshes for this frame, in four steps: the static batches brought up to date, the
// batches in view, the moving renderers in view, then their shadows.
void RenderModule::gatherRenderers() {
  const Frustum frustum(frame_.projection * frame_.view);
  refreshStaticBatches();
  gatherStaticBatches(frustum);
  gatherMovingRenderers(frustum);
  gatherShadows(frustum);
}

void RenderModule::refreshStaticBatches() {
  // A static object that moved leaves its batch; the batch is merged again before it is drawn.
  for (Listed& e : renderers_)
    if (e.batch >= 0 && e.renderer->transform().version() != e.bakedVersion) unbake(e);
  // A StaticMeshes that moved stays in its batches, merged again where it now is.
  for (StaticMeshes* g : groups_) {
    if (!g->baked_ || g->transform().version() == g->bakedVersion_) continue;
    g->bakedVersion_ = g->transform().version();
    for (Batch& b : batches_)
      if (!b.dirty &&
          std::any_of(b.parts.begin(), b.parts.end(), [&](const auto& p) { return p.first == g; }))
        b.dirty = true;
  }
  for (Batch& b : batches_)
    if (b.dirty) rebuildBatch(b);
}

// A batch in view draws its sections in view; a run of neighbouring ones is one draw. On a
// software rasteriser the geometry (vertices, then setting up and binning each triangle, even
// one that ends up culled) is most of a frame's CPU time, and a long track lies mostly behind
// the camera or beyond the far plane.
void RenderModule::gatherStaticBatches(const Frustum& frustum) {
  RenderFrame& f = frame_;
  for (const Batch& b : batches_) {
    if (!b.gpu || !frustum.intersects(b.min, b.max)) continue;
    DrawItem item;
    item.mesh = b.gpu;
    item.emissive = b.emissive;
    for (const MeshSection& s : b.sections) {
      if (!frustum.intersects(s.min, s.max)) continue;
      if (item.indexCount > 0 && item.firstIndex + item.indexCount == s.firstIndex) {
        item.indexCount += s.indexCount;
        continue;
      }
      if (item.indexCount > 0) f.items.push_back(item);
      item.firstIndex = s.firstIndex;
      item.indexCount = s.indexCount;
    }
    if (item.indexCount > 0) f.items.push_back(item);
    f.glows.insert(f.glows.end(), b.glows.begin(), b.glows.end());
  }
}

// Moving objects, culled one by one. Each shadow caster's lowest point, in view or not, is noted
// in groundScratch_ by its shadow group for gatherShadows.
void RenderModule::gatherMovingRenderers(const Frustum& frustum) {
  RenderFrame& f = frame_;
  groundScratch_.clear();
  const size_t firstDynamic = f.items.size();
  for (Listed& e : renderers_) {
    if (e.batch >= 0) continue;
    MeshRenderer& r = *e.renderer;
    if (!e.shape || e.shapeName != r.mesh || e.shapeSegments != r.segments) {
      e.shape = shapeFor(r);
      e.shapeName = r.mesh;
      e.shapeSegments = r.segments;
    }
    if (!e.shape || !uploaded(*e.shape)) continue;
    const glm::mat4 model = r.transform().localToWorld();
    glm::vec3 lo, hi;
    transformBounds(model, e.shape->min, e.shape->max, lo, hi);
    if (castsShadow(r)) groundScratch_.push_back({shadowGroup(r), lo.y});
    if (!frustum.intersects(lo, hi)) continue;
    DrawItem item;
    item.mesh = e.shape->gpu;
    item.model = model;
    item.normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    item.color = glm::vec4(r.color, std::clamp(r.alpha, 0.0f, 1.0f));
    item.emissive = r.emissive;
    f.items.push_back(item);
    if (r.emissive) f.glows.push_back(glowOf(lo, hi, r.color));
  }
  stats_.dynamicDraws = static_cast<uint32_t>(f.items.size() - firstDynamic);
}

// Shadows fall to the lowest point of the object's group (its parent and siblings: a car's
// wheels, a train's wagons) so that a body's shadow lies on the road rather than under its own
// floor.
void RenderModule::gatherShadows(const Frustum& frustum) {
  if (groundScratch_.empty()) return;
  // The lowest point per group is the first entry of its run after sorting.
  std::sort(groundScratch_.begin(), groundScratch_.end());
  for (Listed& e : renderers_) {
    MeshRenderer& r = *e.renderer;
    if (e.batch >= 0 || !e.shape || !e.shape->gpu || !castsShadow(r)) continue;
    const Object* group = shadowGroup(r);
    auto it = std::lower_bound(groundScratch_.begin(), groundScratch_.end(),
                               std::pair<const Object*, float>{group, -1e30f});
    if (it == groundScratch_.end() || it->first != group) continue;
    const glm::mat4 model = r.transform().localToWorld();
    glm::vec3 lo, hi;
    transformBounds(model, e.shape->min, e.shape->max, lo, hi);
    if (frustum.intersects(lo - glm::vec3(2.0f), hi + glm::vec3(2.0f)))
      addShadow(e, model, it->second);
  }
}

void RenderModule::gather(World& world) {
  frame_.clearLists();
  backend_->surfaceSize(frame_.width, frame_.height, frame_.uiScale);
  // The clouds' clock: game time, wrapped where a float still counts its frames finely.
  frame_.skyTime = static_cast<float>(std::fmod(world.time(), 4096.0));
  gatherCamera();
  if (frame_.hasCamera) gatherRenderers();
  UIModule* ui = world.module<UIModule>();
  if (uiSource_) {
    frame_.ui = uiSource_(world);
  } else if (ui) {
    // The UI lays out in window pixels; the backend scales to the drawable.
    const float s = frame_.uiScale > 0.0f ? frame_.uiScale : 1.0f;
    frame_.ui = &ui->buildDrawList(static_cast<int>(std::lround(frame_.width / s)),
                                   static_cast<int>(std::lround(frame_.height / s)));
  }
  // Text in the list was measured by the UI's measurer (which then exists already).
  if (ui && frame_.ui && std::any_of(frame_.ui->begin(), frame_.ui->end(), [](const UIDrawItem& i) {
        return i.kind == UIDrawItem::Kind::Text;
      }))
    frame_.fonts = &ui->measurer();
}

// --- Drawing and screenshots ---------------------------------------------------------------------

void RenderModule::drawFrame(World& world) {
  gather(world);
  stats_.drawCalls = 0;
  stats_.triangles = 0;
  backend_->draw(frame_, stats_);
}

void RenderModule::present(World& world, float) {
  if (!backend_->drawsFrames()) return;
  const auto begin = std::chrono::steady_clock::now();
  lastWorld_ = &world;
  frameStartDue_ = true;
  presented_ = true;
  if (!scanned_) rescan(world);
  // StaticMeshes listed since the last merge (a scene's, or shown at run time): merge everything
  // again.
  if (groupsPending_) startBuild();
  if (build_.active) advanceBuild();
  if (holding_) return;
  drawFrame(world);
  backend_->present();
  ++stats_.framesShown;
  stats_.cpuMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

bool RenderModule::screenshot(const std::string& path, std::string& error) {
  if (!backend_->drawsFrames()) {
    error = "cannot take a screenshot: the renderer runs headless (no window)";
    return false;
  }
  // A frame held while a new scene's batches are built counts: they are finished here.
  if (!presented_ || !lastWorld_) {
    error = "cannot take a screenshot: no frame has been drawn yet";
    return false;
  }
  // The back buffer's contents are undefined after a swap, so the frame is drawn again; nothing
  // has changed since present() but what the batches still being built add.
  if (groupsPending_) startBuild();
  finishBuild();
  drawFrame(*lastWorld_);
  lastWorld_->log().write("screenshot: " + std::to_string(stats_.drawCalls) + " draw calls (" +
                          std::to_string(stats_.dynamicDraws) + " moving meshes), " +
                          std::to_string(stats_.triangles) + " triangles");
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!backend_->readPixels(w, h, rgb, error)) return false;
  return writePng(path, w, h, rgb, error);
}

std::unique_ptr<RenderModule> RenderModule::createWindowed(std::unique_ptr<Window> window,
                                                           std::string& error) {
  auto backend = createGlBackend(*window, error);
  if (!backend) return nullptr;
  auto module = std::make_unique<RenderModule>(std::move(backend), std::move(window));
  module->setBuildBudget(kWindowedBuildBudget);
  return module;
}

}  // namespace sb
