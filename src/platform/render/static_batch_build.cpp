#include "platform/render/static_batch_build.h"

#include "platform/render/render_module.h"

// The static batches' build, spread over drawn frames (the budget: static_batch_build.h), and
// keeping the batches whole as their members move or leave.

#include <algorithm>
#include <chrono>

#include "platform/core/world.h"
#include "platform/render/frustum.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/static_batcher.h"
#include "platform/render/static_meshes.h"
#include "platform/render/surface.h"

namespace sb {

namespace {

// A static mesh's colour as its batch's vertices carry it: the alpha (which no material reads) is
// 1 plus how far the mesh sways in the wind, for the mesh shader.
glm::vec4 bakedColor(glm::vec3 color, float sway) {
  return glm::vec4(color, 1.0f + std::max(sway, 0.0f));
}

// A static renderer, and element `i` of a StaticMeshes whose object's matrix is `world`, as what
// a batch merges (`mesh`: its local mesh, or null while it is still to be looked up).
BatchSource sourceOf(const MeshRenderer& r, const MeshData* mesh) {
  return {mesh, r.transform().localToWorld(), bakedColor(r.color, r.sway), r.emissive,
          surfaceMaterial(r.roughness, r.metallic, r.surface)};
}
BatchSource sourceOf(const StaticMeshes& g, size_t i, const glm::mat4& world,
                     const MeshData* mesh) {
  return {mesh, world * g.localMatrix(i), bakedColor(g.colorOf(i), g.swayOf(i)), g.emissiveOf(i),
          surfaceMaterial(g.roughnessOf(i), g.metallicOf(i), g.surfaceOf(i))};
}

Glow glowOfSource(const BatchSource& s) {
  glm::vec3 lo, hi, wlo, whi;
  meshBounds(*s.mesh, lo, hi);
  transformBounds(s.model, lo, hi, wlo, whi);
  return glowOf(wlo, whi, glm::vec3(s.color));
}

}  // namespace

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
}  // namespace sb
