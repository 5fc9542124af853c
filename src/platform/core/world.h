#pragma once
// World: the objects of the loaded scene (and those that survive scene loads), time, timed calls,
// waiting routines, the scene build list and the engine modules, run one frame at a time.
//
// The frame, in this order (World::frame):
//   1. input: pointer and key events reach the UI and the key bindings     (Module::input)
//   2. physics: zero or more fixed steps of 0.02 s of scaled game time (none at time scale 0);
//      each step: fixedUpdate() calls, then the simulation step and trigger calls
//      (Module::physicsStep)
//   3. start() calls due, then update() calls, in scene order
//   4. timed calls that are due, then waiting routines that are due, in the order they fell due
//   5. tweens, then animators                                               (Module::animate)
//   6. lateUpdate() calls (cameras that follow)
//   7. destroys, then a requested scene load (Module::sceneLoaded) and the start() calls of the
//      scene it brought, so that it is first drawn started
//   8. the store writes what changed, in one transaction
//   9. render and audio                                                     (Module::present)
// Game time advances by realDt × time scale at the start of the frame.
//
// Main thread only. Services that run worker threads hand their results over between frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/frame_tap.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/module.h"
#include "platform/core/object.h"
#include "platform/core/scene_source.h"
#include "platform/core/type_registry.h"
#include "platform/core/worker_threads.h"
#include "platform/store/store.h"

namespace sb {

// Handle of an asynchronous scene load; done once the new scene has replaced the old one.
struct AsyncLoad {
  std::string scene;
  bool done = false;
  bool failed = false;
};

class World {
 public:
  // `store` must outlive the world. `scenes` is where scenes come from (the app gives the
  // scene-file reader); without one every load fails with a fault and the scene stays. The core
  // types (none of them need a backend) are registered.
  explicit World(Store& store, std::unique_ptr<SceneSource> scenes = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Registry& registry() { return registry_; }
  const Registry& registry() const { return registry_; }
  Log& log() { return log_; }
  Store& store() { return *store_; }
  // Puts another store in the world's place (a replay's, replay/journal_watch.h); it must outlive
  // its use. The frame commits whichever store is in place.
  void setStore(Store& store) { store_ = &store; }

  // --- Assets ------------------------------------------------------------------------------
  void setAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }
  const std::string& assetsDir() const { return assetsDir_; }
  // Resolves sound-bank clip names for scene files; set by the audio module. Here because the
  // scene reader and the audio module know nothing of each other: they meet at the world.
  void setClipResolver(std::function<const AudioClip*(std::string_view)> r) {
    clipResolver_ = std::move(r);
  }
  const AudioClip* findClip(std::string_view name) const {
    return clipResolver_ ? clipResolver_(name) : nullptr;
  }
  // Threads that parse a scene's prefab files ahead while it loads (default: one per core; none
  // where the build has no threads).
  // 0 parses every prefab on the loading thread. A build without threads (the browser's) keeps 0
  // whatever is asked: starting a thread there throws.
  void setPrefabReadAheadWorkers(unsigned n) { prefabReadAheadWorkers_ = kWorkerThreads ? n : 0; }
  unsigned prefabReadAheadWorkers() const { return prefabReadAheadWorkers_; }

  // --- Time --------------------------------------------------------------------------------
  static constexpr float kFixedStep = 0.02f;
  // The frame of every run not timed by a display (headless, scenarios, the autopilot, tests) and
  // the first frame of a windowed one: 60 frames a second.
  static constexpr int kFramesPerSecond = 60;
  static constexpr float kFrameStep = 1.0f / kFramesPerSecond;
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
  // Scaled seconds of this frame; inside a fixed step, the fixed step (0 at time scale 0).
  float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled game seconds since the world began.
  double time() const { return time_; }
  // Unscaled seconds since the world began, summed from frame times.
  double realTime() const { return realTime_; }
  uint64_t frameCount() const { return frameCount_; }
  // The clocks a run depends on: game and real time, the physics step's remainder, the time
  // scale. A replay restores them as they stood when its level loaded, so that timed calls fall
  // due and physics steps fall in the same frames.
  struct Clock {
    double time = 0.0;
    double realTime = 0.0;
    double fixedAccumulator = 0.0;
    float timeScale = 1.0f;
    float deltaTime = 0.0f;  // the frame's, as start() calls in it read it
    float unscaledDeltaTime = 0.0f;
  };
  Clock clock() const {
    return {time_, realTime_, fixedAccumulator_, timeScale_, deltaTime_, unscaledDeltaTime_};
  }
  void setClock(const Clock& c);

  // --- Objects -----------------------------------------------------------------------------
  // A new active object, at the end of scene order; under `parent` when given.
  Object& createObject(std::string name, Object* parent = nullptr);
  // Destroys the object and its children at the end of the frame.
  void destroy(Object& object);
  // Takes the object's root out of the scene: it survives every later scene load.
  void dontDestroyOnLoad(Object& object);
  // Every live object, in creation (scene) order; survivors were created first.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // First component of type T on an active object (enabled only, unless includeDisabled), in
  // scene order.
  template <class T>
  T* findObjectOfType(bool includeDisabled = false) const {
    for (const auto& o : objects_) {
      if (!o->activeInHierarchy() || o->destroyRequested()) continue;
      for (const auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && (includeDisabled || t->enabled())) return t;
    }
    return nullptr;
  }
  Object* findObject(std::string_view name) const;

  // --- Scenes ------------------------------------------------------------------------------
  // The build list: scene names by build index, handed over by the game before its first scene
  // loads. Index 0 is the scene the game starts in. Empty until set.
  void setBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  // The build index of `scene`, or -1 when the build list does not name it.
  int buildIndexOf(std::string_view scene) const;
  // Replaces the scene at the end of this frame (frame step 7). A later request in the same frame
  // wins. A scene file with faults loads nothing; the faults are logged, the scene stays and the
  // load-failure handler (when set) is called.
  void loadScene(std::string_view name);
  // Called when a scene asked for by loadScene or loadSceneAsync cannot load, with its name and
  // its faults, one per line; it may load another scene (a screen that says so). Loads at once
  // (loadSceneNow, loadSceneText) report to their caller instead.
  using LoadFailed = std::function<void(const std::string& scene, const std::string& faults)>;
  void onLoadFailed(LoadFailed handler) { loadFailed_ = std::move(handler); }
  // A part of the loaded scene that is built later (a prefab instance placed inactive, built when
  // first active) cannot be built: at the end of this frame the load-failure handler is called
  // for the loaded scene, as for a scene that cannot load, unless another scene is loading then.
  void reportBrokenPart(const std::string& faults);
  // Starts a load that replaces the scene in a later frame.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  // Where a scene's files may still be on their way (the browser fetches the levels after the
  // menu is up): a requested load (loadScene, loadSceneAsync) waits, frame after frame with the
  // current scene running on, until `ready(name, needs)` is true, `needs` being what the game
  // says that load reads (setSceneNeeds). None: every load goes ahead.
  using SceneGate =
      std::function<bool(const std::string& scene, const std::vector<std::string>& needs)>;
  void setSceneGate(SceneGate ready) { sceneGate_ = std::move(ready); }
  // The game's word on the files (paths under the assets folder) that loading `scene` now reads
  // beyond what every scene shares: the prefabs of the parts it builds at its start, which
  // depend on the game's state. Asked once per requested load, and only while a gate is set.
  // Empty: not said (the gate decides what such a scene waits for).
  using SceneNeeds = std::function<std::vector<std::string>(const std::string& scene)>;
  void setSceneNeeds(SceneNeeds needs) { sceneNeeds_ = std::move(needs); }
  // Loads at once (start-up and tests); false with the faults, one per line, in `errors`.
  bool loadSceneNow(std::string_view name, std::string* errors = nullptr);
  // Loads a scene from JSON text (fixtures); `label` names it in fault messages.
  bool loadSceneText(const std::string& text, const std::string& label,
                     std::string* errors = nullptr);
  // Runs the start() calls due now, as a frame does after a load at its step 7 (a replay that
  // loads its level between frames starts it as the recorded frame did).
  void runStartsNow() { runStarts(); }
  // The build index of the loaded scene; -1 when the build list does not name it.
  int activeSceneIndex() const { return activeSceneIndex_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  uint64_t scenesLoaded() const { return scenesLoaded_; }

  // --- Building ----------------------------------------------------------------------------
  // Runs `make`, which creates objects through the public API (createObject, addComponent, the
  // setters, FieldInfo::set) and returns the roots it made, with waking held: inside it nothing
  // wakes, and setActive and setEnabled only record their flag. Then wakes each returned root
  // that is still a root, in order, so that every awake() sees the whole of what was built. A
  // root that an earlier root's wake-up moved under another object takes its activity from its
  // new parent instead. Scene readers build this way; builds do not nest.
  void build(const std::function<std::vector<Object*>()>& make);
  // True inside build().
  bool building() const { return building_; }

  // --- Frame -------------------------------------------------------------------------------
  // Runs one frame of `realDt` seconds (see the order above).
  void frame(float realDt);
  // Whether frames draw and play (step 9); a replay catching up with the clock runs the frames
  // in between without drawing them.
  void setPresenting(bool on) { presenting_ = on; }

  // Adds an engine module; modules run in the order they were added at each hook.
  template <class M>
  M& addModule(std::unique_ptr<M> m) {
    M& ref = *m;
    modules_.push_back({std::type_index(typeid(M)), std::move(m)});
    return ref;
  }
  template <class M>
  M* module() const {
    for (const auto& e : modules_)
      if (e.type == std::type_index(typeid(M))) return static_cast<M*>(e.module.get());
    return nullptr;
  }

  // This frame's pointer and key events; the UI module drains them in frame step 1.
  InputQueue& input() { return input_; }
  // The observer of this world's frames, input and loads (null: none); see frame_tap.h.
  void setFrameTap(FrameTap* tap) { frameTap_ = tap; }
  FrameTap* frameTap() const { return frameTap_; }
  // True during frame step 1 (input), false between frames.
  bool inInputStep() const { return inInputStep_; }

  // --- For modules and components ------------------------------------------------------------
  void scheduleCall(Component& c, const OpInfo& op, float seconds, Value arg);
  void startRoutine(Component& c, float seconds, std::function<void()> step);
  // Trigger calls to the enabled components of `object` that handle them.
  void sendTriggerEnter(Object& object, Collider& other);
  void sendTriggerStay(Object& object, Collider& other);
  // Pending timed calls and routines (diagnostics and tests).
  size_t pendingCalls() const { return calls_.size(); }
  size_t pendingRoutines() const { return routines_.size(); }

 private:
  friend class Object;
  friend class Component;

  struct ModuleEntry {
    std::type_index type;
    std::unique_ptr<Module> module;
  };
  struct TimedCall {
    double due;
    uint64_t seq;
    Component* component;
    Ref<Object> owner;
    const OpInfo* op;
    Value arg;
  };
  struct Routine {
    double remaining;
    uint64_t seq;
    uint64_t startFrame;  // a wait begins counting in the frame after the one that started it
    Component* component;
    Ref<Object> owner;
    std::function<void()> step;
  };

  // What a build in progress makes (see buildPart): placed in scene order when it ends.
  struct Batch {
    std::vector<std::unique_ptr<Object>> objects;  // in creation order, parents first
    std::vector<Component*> components;
  };

  static bool callLater(const TimedCall& a, const TimedCall& b);
  Object& newObject(std::string name);
  // Runs the object's builder: nothing wakes until it is done, then what it made takes the
  // object's place in scene order (objects after it, per-frame calls by their objects' order).
  void buildPart(Object& object);
  void place(Batch& batch);
  // `add` merged into a per-frame list by scene order (after the pass if it is being walked).
  void mergeCalls(std::vector<Component*>& list, std::vector<Component*> add);
  void componentAdded(Component& c);
  void queueStart(Component& c);
  void runFixedSteps();
  void runStarts();
  void runUpdates(uint32_t callback);
  void runTimedCalls();
  void runRoutines();
  void finishDestroys();
  void destroyNow(Object& object);
  void unloadScene();
  bool applyPendingLoad();  // true when a scene came in
  bool replaceScene(const std::string& name, const std::string* text, std::string* errors);
  // A deferred load: replaceScene, else the load-failure handler. Whether a scene was placed (the
  // one asked for, or one the handler loaded); `failed` says whether the one asked for failed.
  bool replaceOrReport(const std::string& name, bool& failed);

  Registry registry_;
  Log log_;
  Store* store_;
  std::unique_ptr<SceneSource> sceneSource_;
  std::string assetsDir_;
  std::function<const AudioClip*(std::string_view)> clipResolver_;
  unsigned prefabReadAheadWorkers_;  // one per core unless set

  float timeScale_ = 1.0f;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  double time_ = 0.0;
  double realTime_ = 0.0;
  double fixedAccumulator_ = 0.0;
  bool inFixedStep_ = false;
  uint64_t frameCount_ = 0;

  std::vector<std::unique_ptr<Object>> objects_;
  uint64_t nextSequence_ = 1;
  std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_, pendingStart_;
  bool destroyPending_ = false;
  std::vector<TimedCall> calls_;  // a min-heap on (due, seq)
  std::vector<Routine> routines_;
  std::vector<Routine> dueRoutines_;
  uint64_t nextSeq_ = 1;

  std::vector<std::string> buildList_;
  std::string requestedScene_;
  LoadFailed loadFailed_;
  std::string brokenPart_;  // faults of a part that could not be built this frame
  SceneGate sceneGate_;
  SceneNeeds sceneNeeds_;
  // What sceneNeeds_ said for the requested load of gateScene_ (asked at its first gate).
  std::string gateScene_;
  std::vector<std::string> gateNeeds_;
  std::shared_ptr<AsyncLoad> asyncLoad_;
  uint64_t asyncFrame_ = 0;
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;
  uint64_t scenesLoaded_ = 0;

  std::vector<ModuleEntry> modules_;
  InputQueue input_;
  FrameTap* frameTap_ = nullptr;
  bool inInputStep_ = false;
  bool loadingInFrame_ = false;  // replaceScene runs from frame step 7
  bool building_ = false;  // inside build() or a part's build: nothing wakes until it is complete
  std::vector<Batch> batches_;                  // builds of parts in progress, innermost last
  std::vector<Component*>* walking_ = nullptr;  // the per-frame list a pass is walking
  std::vector<Component*> mergeAfterPass_;      // calls built during that pass
  bool presenting_ = true;
};

template <class T>
T* Object::addComponent() {
  const TypeInfo* type = world_->registry().find<T>();
  return type ? static_cast<T*>(addComponent(*type)) : nullptr;
}

}  // namespace sb
