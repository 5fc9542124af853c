#include "platform/render/render_module.h"

// Sections: construction · component lists · drawing and screenshots. The rest of the module is
// in files of its own: its mesh cache (render_mesh_cache.cpp), the static batches' build
// (static_batch_build.cpp) and gathering a frame (render_gather.cpp).

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_backend.h"
#include "platform/render/lamps.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/png_writer.h"
#include "platform/render/sky.h"
#include "platform/render/static_batch_build.h"
#include "platform/render/static_meshes.h"
#include "platform/render/window.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/ui_module.h"

namespace sb {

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
  for (ParticleEmitter* e : emitters_) e->module_ = nullptr;
  for (Sky* k : skies_) k->module_ = nullptr;
  for (Lamps* l : lampSets_) l->module_ = nullptr;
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

// A component that only needs to be known while enabled: listed once, taken off again.
template <class T>
void RenderModule::enlist(std::vector<T*>& list, T& c) {
  if (c.module_ == this) return;
  c.module_ = this;
  list.push_back(&c);
}
template <class T>
void RenderModule::delist(std::vector<T*>& list, T& c) {
  if (c.module_ != this) return;
  std::erase(list, &c);
  c.module_ = nullptr;
}

void RenderModule::add(Camera& c) {
  enlist(cameras_, c);
}
void RenderModule::remove(Camera& c) {
  delist(cameras_, c);
}
void RenderModule::add(Light& l) {
  enlist(lights_, l);
}
void RenderModule::remove(Light& l) {
  delist(lights_, l);
}
void RenderModule::add(ParticleEmitter& e) {
  enlist(emitters_, e);
}
void RenderModule::remove(ParticleEmitter& e) {
  delist(emitters_, e);
}
void RenderModule::add(Sky& s) {
  enlist(skies_, s);
}
void RenderModule::remove(Sky& s) {
  delist(skies_, s);
}
void RenderModule::add(Lamps& l) {
  enlist(lampSets_, l);
}
void RenderModule::remove(Lamps& l) {
  delist(lampSets_, l);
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
      else if (auto* pe = dynamic_cast<ParticleEmitter*>(c.get()))
        add(*pe);
      else if (auto* k = dynamic_cast<Sky*>(c.get()))
        add(*k);
      else if (auto* ls = dynamic_cast<Lamps*>(c.get()))
        add(*ls);
    }
  }
}

// --- Drawing and screenshots ---------------------------------------------------------------------

void RenderModule::drawFrame(World& world) {
  gather(world);
  drawGathered();
}

void RenderModule::drawGathered() {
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
  gather(world);
  // The window's buffers take a new size only once a frame is shown at it: until then a frame
  // is drawn into buffers of the old size, and some of its edges round otherwise (a few pixels a
  // level apart). So the first frame at a new size is shown even while not drawing, and a
  // screenshot after it is the picture that drawn frames lead to.
  const glm::ivec2 size(frame_.width, frame_.height);
  if (!drawing_ && size == shownSize_) {
    followQuality({});
    return;
  }
  drawGathered();
  backend_->present();
  shownSize_ = size;
  ++stats_.framesShown;
  followQuality(std::chrono::steady_clock::now());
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
  module->setBuildBudget(kLevelLoadFrameBudget);
  return module;
}

}  // namespace sb
