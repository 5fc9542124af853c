#include "platform/render/render_module.h"

// Gathering a frame: the camera, then what is in its view (static batches' sections, moving
// renderers culled one by one, their shadows and glows) into the frame the backend draws.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frustum.h"
#include "platform/render/lamps.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shadow_cascades.h"
#include "platform/render/sky.h"
#include "platform/render/static_meshes.h"
#include "platform/render/surface.h"
#include "platform/ui/ui_draw_list.h"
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

}  // namespace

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
  gatherSky(*cam);
  gatherSun();
  f.quality = settingsOf(quality_);
  // A sun below the horizon casts nothing.
  f.cascades = f.toSun.y > 0.02f ? f.quality.cascades : 0;
  if (f.cascades == 0) return;
  CameraView v;
  v.eye = f.eye;
  v.forward = t.forward();
  v.tanHalfY = std::tan(0.5f * glm::radians(cam->verticalFieldOfView(aspect)));
  v.aspect = aspect;
  v.nearPlane = nearPlane;
  const float reach = std::clamp(f.fogEnd > f.fogStart ? f.fogEnd * 0.5f : f.quality.shadowReach,
                                 60.0f, f.quality.shadowReach);
  f.cascade[0] = fitCascade(v, nearPlane, 30.0f, f.toSun, f.quality.shadowMapSize);
  f.cascade[1] = fitCascade(v, 30.0f, reach, f.toSun, f.quality.shadowMapSize);
}

// The camera's sky and fog, or the first enabled Sky's in their place (a level's time of day).
void RenderModule::gatherSky(const Camera& cam) {
  RenderFrame& f = frame_;
  const Sky* sky = nullptr;
  for (const Sky* k : skies_)
    if (k->isActiveAndEnabled() && (!sky || k->object().sequence() < sky->object().sequence()))
      sky = k;
  f.useSky = cam.useSky;
  f.clearColor = cam.clearColor;
  f.skyTop = sky ? sky->skyTop : cam.skyTop;
  f.skyHorizon = sky ? sky->skyHorizon : cam.skyHorizon;
  f.fogStart = sky ? sky->fogStart : cam.fogStart;
  f.fogEnd = sky ? sky->fogEnd : cam.fogEnd;
  f.clouds = std::clamp(sky ? sky->clouds : cam.clouds, 0.0f, 1.0f);
}

void RenderModule::gatherSun() {
  RenderFrame& f = frame_;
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
  // Windows light up as the sun nears the horizon.
  f.night = 1.0f - glm::smoothstep(-0.02f, 0.25f, f.toSun.y);
}

// After dark, the lamps in view whose light reaches nearest the foreground, a little ahead of the
// eye (by their distance from it less their range: a headlight's long beam before a street lamp
// beside it, a lamp whose pool is in the picture before one beside the camera). One more than
// are lit is kept: the lit ones fade as it comes as near as they are, so that the set changes
// without a jump.
void RenderModule::gatherLamps(const Frustum& frustum) {
  RenderFrame& f = frame_;
  const int lit = std::clamp(f.quality.lamps, 0, kMaxLamps);
  if (f.night < 0.01f || lit == 0) return;
  struct Candidate {
    float key;
    LampLight light;
  };
  Candidate best[kMaxLamps + 1];
  int n = 0;
  constexpr float kForeground = 25.0f;                                // metres ahead of the eye
  const glm::vec3 forward(f.view[0][2], f.view[1][2], f.view[2][2]);  // the view's third row
  const glm::vec3 focus = f.eye + kForeground * forward;
  const auto consider = [&](const LampLight& light) {
    const glm::vec3 reach(light.range);
    if (!frustum.intersects(light.position - reach, light.position + reach)) return;
    const float key = glm::distance(light.position, focus) - light.range;
    int i = n;
    if (n == lit + 1) {
      if (key >= best[lit].key) return;
      i = lit;
    } else {
      ++n;
    }
    for (; i > 0 && best[i - 1].key > key; --i) best[i] = best[i - 1];
    best[i] = {key, light};
  };
  for (const Lamps* set : lampSets_) {
    if (!set->isActiveAndEnabled() || set->intensity <= 0.0f || set->range <= 0.0f) continue;
    const glm::mat4 model = set->transform().localToWorld();
    LampLight light;
    light.range = set->range;
    light.color = set->color * set->color * (set->intensity * f.night);
    if (set->spotAngle > 0.0f) {
      light.coneCos = std::cos(glm::radians(std::min(set->spotAngle, 89.0f)));
      const glm::vec3 axis(model * glm::vec4(set->direction, 0.0f));
      light.direction = glm::dot(axis, axis) > 0.0f ? glm::normalize(axis) : glm::vec3(0, -1, 0);
    }
    if (set->positions.empty()) {
      light.position = set->transform().position();
      consider(light);
    }
    for (const glm::vec3& p : set->positions) {
      light.position = glm::vec3(model * glm::vec4(p, 1.0f));
      consider(light);
    }
  }
  constexpr float kFade = 15.0f;  // metres
  const float edge = n > lit ? best[lit].key : std::numeric_limits<float>::max();
  f.lampCount = std::min(n, lit);
  for (int i = 0; i < f.lampCount; ++i) {
    f.lamps[i] = best[i].light;
    f.lamps[i].color *= std::clamp((edge - best[i].key) / kFade, 0.0f, 1.0f);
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
  gatherLamps(frustum);
  refreshStaticBatches();
  gatherStaticBatches(frustum);
  gatherMovingRenderers(frustum);
  gatherShadows(frustum);
  gatherCascades();
  gatherParticles(frustum);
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
void RenderModule::addSections(const Batch& b, const Frustum& frustum, std::vector<DrawItem>& out,
                               uint32_t bridge) const {
  if (!b.gpu || !frustum.intersects(b.min, b.max)) return;
  DrawItem item;
  item.mesh = b.gpu;
  item.emissive = b.emissive;
  item.vertexMaterial = true;
  for (const MeshSection& s : b.sections) {
    if (!frustum.intersects(s.min, s.max)) continue;
    if (item.indexCount > 0 && item.firstIndex + item.indexCount + bridge >= s.firstIndex) {
      item.indexCount = s.firstIndex + s.indexCount - item.firstIndex;
      continue;
    }
    if (item.indexCount > 0) out.push_back(item);
    item.firstIndex = s.firstIndex;
    item.indexCount = s.indexCount;
  }
  if (item.indexCount > 0) out.push_back(item);
}

void RenderModule::gatherStaticBatches(const Frustum& frustum) {
  RenderFrame& f = frame_;
  for (const Batch& b : batches_) {
    if (!b.gpu || !frustum.intersects(b.min, b.max)) continue;
    addSections(b, frustum, f.items, 0);
    f.glows.insert(f.glows.end(), b.glows.begin(), b.glows.end());
  }
}

// What casts into each cascade: the static batches' sections in its box and the moving casters
// whose bounds reach it.
void RenderModule::gatherCascades() {
  RenderFrame& f = frame_;
  for (int c = 0; c < f.cascades; ++c) {
    const Frustum box(f.cascade[c].viewProjection);
    // A short run of sections out of the box between two in it is drawn too: the shadow map
    // is cheaper to fill with a few more triangles than with one more draw each.
    for (const Batch& b : batches_)
      if (!b.emissive) addSections(b, box, f.casters, kShadowBridge);
    for (const Caster& k : casterScratch_)
      if (box.intersects(k.min, k.max)) f.casters.push_back(k.item);
    if (c == 0) f.nearCasters = f.casters.size();
  }
}

// Moving objects, culled one by one. Each shadow caster's lowest point, in view or not, is noted
// in groundScratch_ by its shadow group for gatherShadows.
void RenderModule::gatherMovingRenderers(const Frustum& frustum) {
  RenderFrame& f = frame_;
  groundScratch_.clear();
  casterScratch_.clear();
  floorScratch_.clear();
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
    const bool casts = castsShadow(r);
    if (casts) groundScratch_.push_back({shadowGroup(r), lo.y});
    const bool inView = frustum.intersects(lo, hi);
    const bool opaque = r.alpha >= 1.0f;
    if (!inView && !(casts && opaque && f.cascades > 0)) continue;
    DrawItem item;
    item.mesh = e.shape->gpu;
    item.model = model;
    item.normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    item.color = glm::vec4(r.color, std::clamp(r.alpha, 0.0f, 1.0f));
    item.emissive = r.emissive;
    item.material = surfaceMaterial(r.roughness, r.metallic, r.surface);
    if (casts && opaque && f.cascades > 0) casterScratch_.push_back({item, lo, hi});
    if (!inView) continue;
    if (casts) floorScratch_.emplace_back(f.items.size(), shadowGroup(r));
    f.items.push_back(item);
    if (r.emissive) f.glows.push_back(glowOf(lo, hi, r.color));
  }
  stats_.dynamicDraws = static_cast<uint32_t>(f.items.size() - firstDynamic);
  // Each caster's floor: its group's lowest point (the first of its run once sorted).
  std::sort(groundScratch_.begin(), groundScratch_.end());
  for (const auto& [index, group] : floorScratch_) {
    auto it = std::lower_bound(groundScratch_.begin(), groundScratch_.end(),
                               std::pair<const Object*, float>{group, -1e30f});
    if (it != groundScratch_.end() && it->first == group) f.items[index].material.w = it->second;
  }
}

// Shadows fall to the lowest point of the object's group (its parent and siblings: a car's
// wheels, a train's wagons) so that a body's shadow lies on the road rather than under its own
// floor.
void RenderModule::gatherShadows(const Frustum& frustum) {
  if (groundScratch_.empty() || !frame_.quality.blobShadows) return;
  // The lowest point per group is the first entry of its run (sorted by gatherMovingRenderers).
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
}  // namespace sb
