/*
 * Changes which objects the world holds: late-built parts are slotted into a running scene, and
 * whole scenes are swapped at frame end or at once. While a part builds, its objects and
 * components gather in a batch on `batches_`; placing it splices the objects in behind their
 * parent, renumbers the scene and merges the per-frame lists by those numbers. Scene loads all end
 * in `replaceScene`, which reads the new scene before unloading the old, then builds and wakes it.
 * Deferred requests are only recorded until `applyPendingLoad` takes at most one per frame.
 */
#include "platform/core/world.h"

// The world's scene changes and deferred parts (world.h has the rules).
// Sections (each under a "// --- NAME" banner):
//   Unbuilt objects               parts built on first activation, placed in scene order
//   Scenes                        the build list, loads at the end of the frame, World::build

#include <algorithm>
#include <cassert>

namespace sb {

// --- Unbuilt objects ---------------------------------------------------------------------------

void World::buildPart(Object& object) {
  // Taken out of the object first, so a repeated call, even from inside the build, finds no
  // builder and returns.
  std::unique_ptr<ObjectBuilder> builder = std::move(object.builder_);
  if (!builder) return;
  const bool wasBuilding = building_;
  building_ = true;
  // With a batch open, `newObject` and `componentAdded` fill it instead of the scene and its
  // lists.
  batches_.emplace_back();
  auto done = [&] {
    // Popped before placing, so that `batches_.back()` in `place` means the enclosing build, if
    // there is one.
    Batch batch = std::move(batches_.back());
    batches_.pop_back();
    building_ = wasBuilding;
    place(batch);
  };
  try {
    builder->build(object);
  } catch (...) {
    done();  // what was made is the world's all the same
    throw;
  }
  done();
}

namespace {

// Marks objects of the batch being placed. It differs from 0, an object in a batch still open, and
// from scene numbers, which start at 1.
constexpr uint64_t kBeingPlaced = ~uint64_t(0);

bool isUnder(const Object* o, const Object* ancestor) {
  for (const Object* p = o->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace

// Example: the scene is A, P, P1, B with P1 under P, and the batch is X under P, X1 under X, Y
// under P. All three form one run, inserted at index 3: A, P, P1, X, X1, Y, B, renumbered 1 to 7,
// and the next new object gets 8.
void World::place(Batch& batch) {
  auto& made = batch.objects;
  for (auto& o : made) o->sequence_ = kBeingPlaced;
  // Each run of objects under one parent from outside the batch goes after that parent's
  // subtree: in the enclosing build's batch when the parent is one of its own, else in the scene.
  std::vector<Object*> toOuter;
  bool intoScene = false;
  for (size_t i = 0; i < made.size();) {
    Object* parent = made[i]->parent_;
    size_t j = i + 1;
    while (j < made.size() && (made[j]->parent_ == parent ||
                               (made[j]->parent_ && made[j]->parent_->sequence_ == kBeingPlaced)))
      ++j;
    const bool outer = !batches_.empty() && (!parent || parent->sequence_ == 0);
    auto& into = outer ? batches_.back().objects : objects_;
    size_t at = into.size();
    if (parent) {
      at = 0;
      while (at < into.size() && into[at].get() != parent) ++at;
      if (at < into.size()) ++at;
      while (at < into.size() && isUnder(into[at].get(), parent)) ++at;
    }
    // Collected before the insert below, which empties the pointers in `made`.
    for (size_t k = i; k < j && outer; ++k) toOuter.push_back(made[k].get());
    into.insert(into.begin() + static_cast<std::ptrdiff_t>(at),
                std::make_move_iterator(made.begin() + static_cast<std::ptrdiff_t>(i)),
                std::make_move_iterator(made.begin() + static_cast<std::ptrdiff_t>(j)));
    intoScene = intoScene || !outer;
    i = j;
  }
  // Back to 0 only after the loop, because finding the runs relies on the `kBeingPlaced` mark.
  for (Object* o : toOuter) o->sequence_ = 0;
  if (intoScene) {
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->sequence_ = i + 1;
    nextSequence_ = objects_.size() + 1;
  }
  // Objects of the enclosing batch have no scene number yet, so their components cannot be merged
  // by order here.
  if (!batches_.empty()) {
    // The enclosing build places them with its own.
    auto& outer = batches_.back().components;
    outer.insert(outer.end(), batch.components.begin(), batch.components.end());
    return;
  }
  for (auto [list, cb] : {std::pair{&updaters_, kCbUpdate},
                          {&lateUpdaters_, kCbLateUpdate},
                          {&fixedUpdaters_, kCbFixedUpdate}}) {
    std::vector<Component*> add;
    for (Component* c : batch.components)
      if (c->type_->callbacks & cb) add.push_back(c);
    if (!add.empty()) mergeCalls(*list, std::move(add));
  }
}

// Example: a list with objects numbered 1, 4, 7 and additions for 3 and 4 becomes 1, 3, 4, 4, 7,
// the added 4 behind the one already there. Null entries are carried over without being compared.
void World::mergeCalls(std::vector<Component*>& list, std::vector<Component*> add) {
  // `runUpdates` walks this list by index; inserting now would shift entries and make it repeat
  // some or miss others. It merges these once its pass ends.
  if (&list == walking_) {
    mergeAfterPass_.insert(mergeAfterPass_.end(), add.begin(), add.end());
    return;
  }
  auto order = [](const Component* c) { return c->object_->sequence_; };
  std::stable_sort(add.begin(), add.end(),
                   [&](Component* a, Component* b) { return order(a) < order(b); });
  // Each goes before the first component of an object later in scene order, where it would have
  // been had it come with the scene (components added at run time to earlier objects sit
  // further back, behind those).
  std::vector<Component*> merged;
  merged.reserve(list.size() + add.size());
  size_t k = 0;
  for (Component* c : list) {
    while (c && k < add.size() && order(add[k]) < order(c)) merged.push_back(add[k++]);
    merged.push_back(c);
  }
  merged.insert(merged.end(), add.begin() + static_cast<std::ptrdiff_t>(k), add.end());
  list.swap(merged);
}

// --- Scenes ------------------------------------------------------------------------------------

int World::buildIndexOf(std::string_view scene) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (scene == buildList_[i]) return static_cast<int>(i);
  return -1;
}

// An empty name leaves nothing requested, as empty means no request. Clearing `gateScene_` has the
// needs asked afresh even for the same scene, since game state may have changed.
void World::loadScene(std::string_view name) {
  requestedScene_ = std::string(name);
  gateScene_.clear();
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
  gateScene_.clear();
  asyncLoad_ = std::make_shared<AsyncLoad>();
  asyncLoad_->scene = std::string(name);
  // The load waits for a higher frame count: asked for in frame 10, it happens at the end of frame
  // 11 at the earliest.
  asyncFrame_ = frameCount_;
  return asyncLoad_;
}

void World::reportBrokenPart(const std::string& faults) {
  brokenPart_ += faults;
}

bool World::applyPendingLoad() {
  const auto ready = [this](const std::string& name) {
    if (!sceneGate_) return true;
    if (gateScene_ != name) {
      gateScene_ = name;
      gateNeeds_ = sceneNeeds_ ? sceneNeeds_(name) : std::vector<std::string>{};
    }
    if (!sceneGate_(name, gateNeeds_)) return false;
    gateScene_.clear();
    return true;
  };
  if (!brokenPart_.empty()) {
    const std::string faults = std::move(brokenPart_);
    brokenPart_.clear();
    // When another load is due, the part's faults are dropped along with the scene they belong to.
    if (requestedScene_.empty() && !(asyncLoad_ && frameCount_ > asyncFrame_) && loadFailed_) {
      const uint64_t before = scenesLoaded_;
      loadFailed_(activeSceneName_, faults);
      // The handler loaded a scene at once, so any other request waits for a later frame. If it
      // called `loadScene` instead, that request is taken up just below.
      if (scenesLoaded_ != before) return true;
    }
  }
  if (!requestedScene_.empty()) {
    // A plain request held by the gate also holds back an asynchronous one.
    if (!ready(requestedScene_)) return false;
    std::string name = std::move(requestedScene_);
    // Cleared before loading, so that a request made by the new scene's `awake()` calls or the
    // failure handler is kept for the next frame.
    requestedScene_.clear();
    bool failed = false;
    return replaceOrReport(name, failed);
  }
  if (asyncLoad_ && frameCount_ > asyncFrame_ && ready(asyncLoad_->scene)) {
    auto load = std::move(asyncLoad_);
    asyncLoad_.reset();
    const bool placed = replaceOrReport(load->scene, load->failed);
    // Set on failure too, so whoever polls the handle must also look at `failed`.
    load->done = true;
    return placed;
  }
  return false;
}

bool World::replaceOrReport(const std::string& name, bool& failed) {
  std::string faults;
  failed = !replaceScene(name, nullptr, &faults);
  if (!failed) return true;
  // The count shows whether the handler placed a scene itself; `frame` then runs its `start()`
  // calls, though `failed` stays true.
  const uint64_t before = scenesLoaded_;
  if (loadFailed_) loadFailed_(name, faults);
  return scenesLoaded_ != before;
}

bool World::loadSceneNow(std::string_view name, std::string* errors) {
  return replaceScene(std::string(name), nullptr, errors);
}

bool World::loadSceneText(const std::string& text, const std::string& label, std::string* errors) {
  return replaceScene(label, &text, errors);
}

void World::unloadScene() {
  for (auto& o : objects_) {
    Object* root = o.get();
    while (root->parent_) root = root->parent_;
    // `destroy` only flags objects, so `objects_` keeps its size during this walk;
    // `finishDestroys` notifies and removes them.
    if (!root->persistent_) destroy(*o);
  }
  finishDestroys();
}

bool World::replaceScene(const std::string& name, const std::string* text, std::string* errors) {
  if (frameTap_ && !text) frameTap_->sceneLoading(*this, name, loadingInFrame_);
  std::vector<std::string> faults;
  std::unique_ptr<SceneSource::Scene> scene;
  if (sceneSource_)
    scene = sceneSource_->read(*this, name, text, faults);
  else
    faults.push_back(name + ": no scene source is set, so no scene can load");
  // Nothing has been unloaded yet, so a failed read leaves the current scene as it was.
  if (!scene) {
    for (const std::string& e : faults) log_.write(e);
    if (errors) {
      errors->clear();
      for (const std::string& e : faults) *errors += e + "\n";
    }
    return false;
  }
  unloadScene();
  // Name, index and count change before the build, so `awake()` calls already see the new scene's.
  activeSceneName_ = name;
  activeSceneIndex_ = buildIndexOf(name);
  ++scenesLoaded_;
  build([&] { return scene->build(*this); });
  for (auto& m : modules_) m.module->sceneLoaded(*this);
  return true;
}

void World::build(const std::function<std::vector<Object*>()>& make) {
  assert(!building_ && "builds do not nest");
  building_ = true;
  const std::vector<Object*> roots = make();
  // Must be off before the roots are refreshed, since nothing wakes while it is set.
  building_ = false;
  for (Object* r : roots)
    if (!r->parent_) r->refreshActivity(true);
}

}  // namespace sb
