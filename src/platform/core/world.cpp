#include "platform/core/world.h"

// Sections (each under a "// --- NAME" banner):
//   Objects                       creating, destroying on request, lookups, the per-frame lists
//   Timed calls and routines      scheduling and running them in the order they fell due
//   The frame                     World::frame in the order world.h gives, fixed steps, passes
//   Destroying                    end-of-frame destroys and their notifications
//
// Scene changes and parts built on their first activation are in world_scenes.cpp.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <thread>

#include "platform/core/worker_threads.h"

namespace sb {

namespace {

// Times are sums of float frame steps; a call due at 2.0 s must fire on the frame that reaches
// 2.0 s give or take rounding, not one frame later.
constexpr double kTimeEpsilon = 1e-6;
// A hitch must not turn into a burst of physics steps (spiral of death): at most this many per
// frame.
constexpr int kMaxFixedSteps = 8;

}  // namespace

World::World(Store& store, std::unique_ptr<SceneSource> scenes)
    : store_(&store),
      sceneSource_(std::move(scenes)),
      prefabReadAheadWorkers_(kWorkerThreads ? std::max(1u, std::thread::hardware_concurrency())
                                             : 0) {}

World::~World() {
  // Tear down in scene order so destroy notifications see a consistent world.
  for (auto& o : objects_) o->destroyRequested_ = true;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->awoken_) c->onDestroy();
  calls_.clear();
  routines_.clear();
  objects_.clear();
  // Modules go in the reverse order of their adding, each while the ones added before it are
  // still listed: a module may reach an earlier one as it shuts down (the ad overlay leaves the
  // UI).
  while (!modules_.empty()) {
    std::unique_ptr<Module> last = std::move(modules_.back().module);
    modules_.pop_back();
    last.reset();
  }
}

// --- Objects -----------------------------------------------------------------------------------

Object& World::newObject(std::string name) {
  std::unique_ptr<Object> o(new Object(*this, std::move(name), nextSequence_++));
  Object& made = *o;
  if (batches_.empty()) {
    objects_.push_back(std::move(o));
  } else {
    made.sequence_ = 0;  // numbered when the build places it
    batches_.back().objects.push_back(std::move(o));
  }
  return made;
}

Object& World::createObject(std::string name, Object* parent) {
  Object& o = newObject(std::move(name));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  o.refreshActivity(parent ? parent->activeInHierarchy_ : true);
  return o;
}

void World::destroy(Object& object) {
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  destroyPending_ = true;
  for (Object* c : object.children_) destroy(*c);
}

void World::dontDestroyOnLoad(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

Object* World::findObject(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name_ == name && !o->destroyRequested_) return o.get();
  return nullptr;
}

void World::componentAdded(Component& c) {
  if (!batches_.empty()) {
    batches_.back().components.push_back(&c);
    return;
  }
  const uint32_t cb = c.type_->callbacks;
  if (cb & kCbUpdate) updaters_.push_back(&c);
  if (cb & kCbLateUpdate) lateUpdaters_.push_back(&c);
  if (cb & kCbFixedUpdate) fixedUpdaters_.push_back(&c);
}

void World::queueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back(&c);
}

// --- Timed calls and routines --------------------------------------------------------------------

// Heap order: the earliest due on top; equal times in the order they were made.
bool World::callLater(const TimedCall& a, const TimedCall& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

void World::scheduleCall(Component& c, const OpInfo& op, float seconds, Value arg) {
  calls_.push_back(TimedCall{time_ + std::max(0.0f, seconds), nextSeq_++, &c,
                             Ref<Object>(&c.object()), &op, std::move(arg)});
  std::push_heap(calls_.begin(), calls_.end(), callLater);
}

void World::startRoutine(Component& c, float seconds, std::function<void()> step) {
  routines_.push_back(Routine{std::max(0.0, static_cast<double>(seconds)), nextSeq_++, frameCount_,
                              &c, Ref<Object>(&c.object()), std::move(step)});
}

void World::runTimedCalls() {
  while (!calls_.empty() && calls_.front().due <= time_ + kTimeEpsilon) {
    std::pop_heap(calls_.begin(), calls_.end(), callLater);
    TimedCall call = std::move(calls_.back());
    calls_.pop_back();
    // A call of a destroyed component is dropped; one whose object waits for its end-of-frame
    // destroy still fires, as it would have before the request.
    if (call.owner) call.op->call(*call.component, call.arg);
  }
}

void World::runRoutines() {
  const double dt = deltaTime_;
  dueRoutines_.clear();
  size_t keep = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine& r = routines_[i];
    if (!r.owner) continue;  // its component is gone
    // This frame's time was already on the clock when a routine started during it: a 2 s wait
    // started now ends 2 s of frames later, on the same frame a 2 s timed call would fire.
    if (r.owner->activeInHierarchy_ && r.startFrame != frameCount_) r.remaining -= dt;
    if (r.remaining <= kTimeEpsilon)
      dueRoutines_.push_back(std::move(r));
    else if (keep++ != i)  // a self-move would leave libc++'s std::function empty
      routines_[keep - 1] = std::move(r);
  }
  routines_.resize(keep);
  // The one that fell due earliest (most overdue) runs first; ties in the order they started.
  std::sort(dueRoutines_.begin(), dueRoutines_.end(), [](const Routine& a, const Routine& b) {
    return a.remaining != b.remaining ? a.remaining < b.remaining : a.seq < b.seq;
  });
  for (auto& r : dueRoutines_)
    if (r.owner) r.step();
  dueRoutines_.clear();
}

// --- The frame ---------------------------------------------------------------------------------

void World::setClock(const Clock& c) {
  time_ = c.time;
  realTime_ = c.realTime;
  fixedAccumulator_ = c.fixedAccumulator;
  setTimeScale(c.timeScale);
  deltaTime_ = c.deltaTime;
  unscaledDeltaTime_ = c.unscaledDeltaTime;
}

void World::frame(float realDt) {
  if (frameTap_) frameTap_->frameBegins(*this, realDt);
  unscaledDeltaTime_ = realDt;
  deltaTime_ = realDt * timeScale_;
  time_ += deltaTime_;
  realTime_ += realDt;
  ++frameCount_;

  inInputStep_ = true;
  for (auto& m : modules_) m.module->input(*this);  // 1
  inInputStep_ = false;
  input_.clear();
  runFixedSteps();  // 2
  runStarts();      // 3
  runUpdates(kCbUpdate);
  runTimedCalls();  // 4
  runRoutines();
  for (auto& m : modules_) m.module->animate(*this, deltaTime_);  // 5
  runUpdates(kCbLateUpdate);                                      // 6
  finishDestroys();                                               // 7
  // A scene that came in now starts before it is first drawn: a scene drawn as built would show
  // its cameras before their start() puts them in place (the driving scene's, on the train).
  loadingInFrame_ = true;
  if (applyPendingLoad()) runStarts();
  loadingInFrame_ = false;
  store_->commit();  // 8
  if (frameTap_) frameTap_->frameEnds(*this);
  if (presenting_)
    for (auto& m : modules_) m.module->present(*this, unscaledDeltaTime_);  // 9
}

void World::runFixedSteps() {
  if (deltaTime_ <= 0.0f) return;
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= kFixedStep && steps < kMaxFixedSteps) {
    fixedAccumulator_ -= kFixedStep;
    ++steps;
    inFixedStep_ = true;
    runUpdates(kCbFixedUpdate);
    for (auto& m : modules_) m.module->physicsStep(*this, kFixedStep);
    inFixedStep_ = false;
  }
  if (steps == kMaxFixedSteps) fixedAccumulator_ = 0.0;  // drop the backlog of a hitch
}

void World::runStarts() {
  // Starting may enable or create more components; those queued now start in this pass too.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    c->started_ = true;
    c->start();
  }
  pendingStart_.clear();
}

void World::runUpdates(uint32_t callback) {
  std::vector<Component*>& list = callback == kCbUpdate       ? updaters_
                                  : callback == kCbLateUpdate ? lateUpdaters_
                                                              : fixedUpdaters_;
  // Components added during the pass join the next frame (they have not started yet anyway).
  walking_ = &list;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // With thousands of components the pass waits on memory, not on the calls; fetching a few
    // components ahead overlaps those waits.
    if (i + 16 < n) __builtin_prefetch(list[i + 16]);
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabled_ || !c->objectActive_) continue;
    if (callback == kCbUpdate)
      c->update();
    else if (callback == kCbLateUpdate)
      c->lateUpdate();
    else
      c->fixedUpdate();
  }
  walking_ = nullptr;
  if (!mergeAfterPass_.empty()) mergeCalls(list, std::move(mergeAfterPass_));
}

void World::sendTriggerEnter(Object& object, Collider& other) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if ((c.type_->callbacks & kCbTriggerEnter) && c.enabled_ && object.activeInHierarchy_)
      c.onTriggerEnter(other);
  }
}

void World::sendTriggerStay(Object& object, Collider& other) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if ((c.type_->callbacks & kCbTriggerStay) && c.enabled_ && object.activeInHierarchy_)
      c.onTriggerStay(other);
  }
}

// --- Destroying --------------------------------------------------------------------------------

void World::destroyNow(Object& object) {
  if (object.destroyNotified_) return;
  object.destroyNotified_ = true;
  // Notifications first, depth first, while the whole subtree still exists. A notification may
  // add components or children, so both are walked by index and as they were.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.notifiedEnabled_) {
      c.notifiedEnabled_ = false;
      c.onDisable();
    }
  }
  for (size_t i = 0; i < object.components_.size(); ++i)
    if (object.components_[i]->awoken_) object.components_[i]->onDestroy();
  const std::vector<Object*> children = object.children_;
  for (Object* child : children)
    if (child->parent_ == &object) destroyNow(*child);
}

void World::finishDestroys() {
  // Most frames destroy nothing: the sweeps below walk every object and every callback list.
  if (!destroyPending_) return;
  // Roots of destroyed subtrees get the notifications (children go with them). A notification
  // may ask for more destroys: the pass runs again for those, and each object is told once.
  while (destroyPending_) {
    destroyPending_ = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      Object& o = *objects_[i];
      const bool parentTold =
          !o.parent_ || !o.parent_->destroyRequested_ || o.parent_->destroyNotified_;
      if (o.destroyRequested_ && !o.destroyNotified_ && parentTold) destroyNow(o);
    }
  }
  auto dead = [](Component* c) { return c && c->object_->destroyRequested_; };
  for (auto* list : {&updaters_, &lateUpdaters_, &fixedUpdaters_, &pendingStart_})
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  for (auto& o : objects_) {
    if (!o->destroyRequested_ && o->parent_ == nullptr) continue;
    if (!o->destroyRequested_ && o->parent_->destroyRequested_) o->parent_ = nullptr;
    if (o->destroyRequested_ && o->parent_ && !o->parent_->destroyRequested_) {
      auto& siblings = o->parent_->children_;
      siblings.erase(std::find(siblings.begin(), siblings.end(), o.get()));
    }
  }
  objects_.erase(
      std::remove_if(objects_.begin(), objects_.end(),
                     [](const std::unique_ptr<Object>& o) { return o->destroyRequested_; }),
      objects_.end());
}

}  // namespace sb
