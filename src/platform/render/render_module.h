#pragma once
// RenderModule: draws the world each frame (frame step 9) through a backend chosen at start-up:
// the OpenGL backend in a Window, or the null backend (headless: draws nothing, counts nothing).
// Components never know which one runs.
//
// What a frame draws: the sky (or clear colour) of the first enabled camera on an active object;
// static batches in view; every other enabled MeshRenderer on an active object; blob shadows under
// moving objects; the particles of every ParticleEmitter (smoke, dust, sparks); lamp glows; then
// the UI's draw list on top. The light is the first enabled Light's (the sun); the sky and fog
// are the first enabled Sky's where there is one (else the camera's); after dark the nearest
// Lamps light too. After each scene load the static renderers are merged into batches
// (StaticBatcher); GPU meshes of the built-in shapes are shared by every renderer of that shape.
//
// Building a level's batches (its track's mesh, thousands of meshes baked into world space, their
// upload) is a long frame's work on a phone, so it is spread over frames: each drawn frame spends
// on it what is left of a budget of its time (setBuildBudget), the frame that loaded the scene
// included, and every later frame at least one step. Until a new scene's batches are all built
// the frames are not drawn: the last picture (the loading screen) stays up, and a scene is never
// shown half built. A rebuild while a scene runs (static meshes shown at run time) draws the old
// batches until the new ones are ready. A screenshot finishes the work first.
//
// Ownership: owns its backend and, when windowed, the Window. Main thread only.

#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/module.h"
#include "platform/path/mesh_data.h"
#include "platform/render/quality.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/render/static_batcher.h"
#include "platform/render/window.h"

namespace sb {

class Camera;
class Frustum;  // the six planes of the camera's view, for culling (frustum.h)
class Object;
class Lamps;
class Light;
class MeshRenderer;
class ParticleEmitter;
class StaticMeshes;
class Store;
class Path;
class Sky;
class UIDrawList;

class RenderModule : public Module {
 public:
  // Headless: the null backend.
  RenderModule();
  // Draws through `backend`; `window` (may be null) is pumped for events in frame step 1.
  RenderModule(std::unique_ptr<RenderBackend> backend, std::unique_ptr<Window> window);
  ~RenderModule() override;
  RenderModule(const RenderModule&) = delete;
  RenderModule& operator=(const RenderModule&) = delete;

  // The OpenGL renderer in `window`; nullptr and a one-line `error` when GL cannot start.
  static std::unique_ptr<RenderModule> createWindowed(std::unique_ptr<Window> window,
                                                      std::string& error);

  // Frame step 1: the window's events into world.input() (add this module before the UI's).
  void input(World& world) override;
  // Frame step 9: gathers and draws the frame, then shows it (gathers only, while not drawing).
  void present(World& world, float realDt) override;
  // Rebuilds the static batches of the new scene.
  void sceneLoaded(World& world) override;

  // Writes the current frame (drawn again, unchanged, into the back buffer) as a PNG at `path`;
  // false with a one-line `error` (headless, no frame yet, or the file cannot be written).
  bool screenshot(const std::string& path, std::string& error);

  const RenderStats& stats() const { return stats_; }
  bool headless() const { return !backend_->drawsFrames(); }
  Window* window() const { return window_.get(); }

  // The share of a drawn frame's time, counted from its first frame step, that building static
  // batches may take: 0 is one step a frame (none in the frame that loaded the scene), infinity
  // (the default) the whole build at once. The windowed game spends kLevelLoadFrameBudget
  // (static_batch_build.h).
  void setBuildBudget(double seconds) { buildBudget_ = seconds; }
  // Whether static batches are still being built (the frames are not drawn while a new scene's
  // are).
  bool building() const { return build_.active; }

  // The quality tier drawn (quality.h); High unless set.
  void setQuality(QualityTier tier) { quality_ = tier; }
  QualityTier quality() const { return quality_; }
  // Keeps the tier in `store` under `tierKey`, as tier + 1 (0: not chosen yet). Until one is, the
  // tier is chosen from the times of the frames drawn (TierChooser, from Low up) and written
  // once settled; a tier chosen so steps down later when its frames keep missing. A tier written
  // there by the player (who sets `pickedKey` to 1 too: the settings' GRAPHICS row) is followed
  // from the next frame on and kept as it is.
  void keepQualityIn(Store& store, std::string tierKey, std::string pickedKey);

  // Whether frames are drawn and shown (on unless set). While off, each frame still does all
  // but the drawing: it builds the static batches, gathers what it would draw (the camera's
  // frame, the UI's draw list) and follows the stored tier, so that a screenshot after any run of
  // undrawn frames is the picture the drawn ones would have led to, and costs the GPU one frame.
  // The undrawn frames are not counted as shown nor timed for the tier. The first frame at a new
  // window size is drawn and shown all the same (present()).
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

  // Where the UI's draw list comes from (the UI module); called once per drawn frame.
  void setUiSource(std::function<const UIDrawList*(World&)> source) {
    uiSource_ = std::move(source);
  }

  // --- For the render components ---------------------------------------------------------------
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(StaticMeshes& g);
  void remove(StaticMeshes& g);
  void add(Camera& c);
  void remove(Camera& c);
  void add(Light& l);
  void remove(Light& l);
  void add(ParticleEmitter& e);
  void remove(ParticleEmitter& e);
  void add(Sky& s);
  void remove(Sky& s);
  void add(Lamps& l);
  void remove(Lamps& l);

  // The local mesh and bounds a renderer shows (shared per shape; tracks per path). Null for an
  // unknown shape or a track without a usable path.
  const MeshData* localMesh(const MeshRenderer& r);

  // The local mesh of a built-in shape (shared per shape and segment count); null when unknown.
  const MeshData* shapeMesh(const std::string& name, int32_t segments);

  size_t rendererCount() const { return renderers_.size(); }
  size_t staticGroupCount() const { return groups_.size(); }
  // The last frame gathered (a drawn frame or a screenshot): its camera's matrices and lists.
  const RenderFrame& lastFrame() const { return frame_; }

 private:
  struct Shape {
    MeshData mesh;
    MeshId gpu = 0;
    bool uploaded = false;  // gpu made (0 for an empty mesh)
    glm::vec3 min{0.0f}, max{0.0f};
  };
  struct Listed {
    MeshRenderer* renderer = nullptr;
    Shape* shape = nullptr;  // resolved lazily, refreshed when the renderer's shape changes
    std::string shapeName;
    int32_t shapeSegments = 0;
    int32_t batch = -1;  // the static batch holding it, or -1 when drawn on its own
    uint64_t bakedVersion = 0;
    int32_t pending = -1;  // its source in build_ while a build is under way
  };
  struct Batch {
    MeshId gpu = 0;
    bool emissive = false;
    bool dirty = false;
    glm::vec3 min{0.0f}, max{0.0f};
    std::vector<MeshSection> sections;  // culled one by one inside a batch in view
    std::vector<MeshRenderer*> members;
    std::vector<std::pair<StaticMeshes*, uint32_t>> parts;  // elements of StaticMeshes members
    std::vector<Glow> glows;                                // of its emissive members
  };

  // Who a static batch source belongs to: a renderer, or element `part` of a StaticMeshes.
  struct SourceOwner {
    MeshRenderer* renderer = nullptr;
    StaticMeshes* group = nullptr;
    uint32_t part = 0;
    uint64_t version = 0;  // its transform's version when the build listed it
    bool gone = false;     // it left the module since (its pointer is not followed again)
  };
  // A build of every static batch, a step at a time: the sources' meshes are found (a track's
  // is made on the way), the batches planned, then baked and uploaded one by one. A source
  // whose owner leaves the module meanwhile loses its mesh and is left out.
  struct BatchBuild {
    bool active = false;
    std::vector<BatchSource> sources;
    std::vector<SourceOwner> owners;
    size_t found = 0;  // sources whose mesh has been looked up
    bool planned = false;
    std::vector<BatchPlan> plans;
    std::vector<Batch> batches;                // baked so far, one per plan
    std::vector<std::vector<uint32_t>> baked;  // the sources in each of them
  };

  template <class T>
  void enlist(std::vector<T*>& list, T& component);
  template <class T>
  void delist(std::vector<T*>& list, T& component);
  Shape* shapeFor(const MeshRenderer& r);
  // The local mesh of element `i` of `g` (null for an unknown shape).
  const MeshData* partMesh(const StaticMeshes& g, size_t i);
  bool uploaded(Shape& shape);
  Shape* trackShape(const MeshRenderer& r);
  Shape* namedShape(const std::string& name, int32_t segments);
  void unbake(StaticMeshes& g);
  void rescan(World& world);
  void dropBuild();
  void startBuild();
  void leaveBuild(size_t source);
  void advanceBuild();
  bool buildStep();
  void findMeshes();
  void bakeNextBatch();
  void finishBuild();
  void completeBuild();
  void rebuildBatch(Batch& batch);
  void unbake(Listed& entry);
  void releaseBatches();
  void gather(World& world);
  void gatherCamera();
  void gatherSky(const Camera& camera);
  void gatherSun();
  void gatherLamps(const Frustum& frustum);
  void gatherRenderers();
  void refreshStaticBatches();
  void gatherStaticBatches(const Frustum& frustum);
  void gatherMovingRenderers(const Frustum& frustum);
  void gatherShadows(const Frustum& frustum);
  void gatherParticles(const Frustum& frustum);  // particle_gather.cpp
  void gatherCascades();
  // The batch's sections in `frustum` as draws into `out`, neighbouring ones as one; runs at most
  // `bridge` indices apart are joined with what lies between.
  void addSections(const Batch& batch, const Frustum& frustum, std::vector<DrawItem>& out,
                   uint32_t bridge) const;
  static constexpr uint32_t kShadowBridge = 3 * 600;
  void addShadow(const Listed& entry, const glm::mat4& model, float groundY);
  void drawFrame(World& world);  // gathers, then draws what was gathered
  void drawGathered();
  // After each frame: `shown` is when it was shown, or the epoch for a frame not drawn.
  void followQuality(std::chrono::steady_clock::time_point shown);

  std::unique_ptr<RenderBackend> backend_;
  std::unique_ptr<Window> window_;
  std::function<const UIDrawList*(World&)> uiSource_;

  std::vector<Listed> renderers_;
  std::vector<StaticMeshes*> groups_;
  bool groupsPending_ = false;  // a StaticMeshes was listed after the batches were built
  BatchBuild build_;
  double buildBudget_ = std::numeric_limits<double>::infinity();
  bool holding_ = false;          // a new scene's batches are not built yet: nothing is drawn
  bool loadedThisFrame_ = false;  // sceneLoaded ran in the drawn frame under way
  bool frameStartDue_ = true;     // the next input() starts a drawn frame
  std::chrono::steady_clock::time_point frameStart_{};
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<Sky*> skies_;
  std::vector<Lamps*> lampSets_;
  std::unordered_map<std::string, std::unique_ptr<Shape>> shapes_;
  struct TrackKey {
    const Path* path;
    bool road;
    bool operator<(const TrackKey& o) const {
      return path != o.path ? std::less<const Path*>()(path, o.path) : road < o.road;
    }
  };
  std::map<TrackKey, std::unique_ptr<Shape>> tracks_;
  std::vector<Batch> batches_;
  bool scanned_ = false;
  bool presented_ = false;   // present() has run (the frame drawn, or held)
  bool drawing_ = true;      // setDrawing
  glm::ivec2 shownSize_{0};  // the size of the last frame shown
  World* lastWorld_ = nullptr;

  RenderFrame frame_;
  RenderStats stats_;
  std::vector<std::pair<const Object*, float>> groundScratch_;
  // Moving shadow casters of this frame, in view or not: their draw and world bounds.
  struct Caster {
    DrawItem item;
    glm::vec3 min, max;
  };
  std::vector<Caster> casterScratch_;
  // Moving renderers drawn this frame whose floor is their group's lowest point: the item's
  // index and the group.
  std::vector<std::pair<size_t, const Object*>> floorScratch_;
  QualityTier quality_ = QualityTier::High;
  Store* qualityStore_ = nullptr;
  std::string tierKey_, pickedKey_;
  TierChooser chooser_;
  int32_t storedTier_ = -1;  // what the store held at the last frame
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace sb
