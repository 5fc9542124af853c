// The physics module's pair rule and its broadphase: colliders and bodies registered, and their
// transforms followed into the broadphase before each step (see physics_private.h).

#include "platform/physics/physics_private.h"

#include <algorithm>

namespace sb {

// --- Bullet set-up -------------------------------------------------------------------------

// The pair rule, applied when the broadphase first sees two boxes meet. Anything that changes a
// side's answer re-inserts that side, so the pair cache always follows the current rule.
bool wantsPair(const btCollisionObject* x, const btCollisionObject* y) {
  const int kx = x->getUserIndex(), ky = y->getUserIndex();
  if (kx == kColliderEntry && ky == kColliderEntry) {
    const auto* a = static_cast<const ColliderState*>(x->getUserPointer());
    const auto* b = static_cast<const ColliderState*>(y->getUserPointer());
    return (a->trigger || b->trigger) && (a->body || b->body) && a->body != b->body;
  }
  if (kx == kBodyEntry && ky == kBodyEntry) {
    const auto* a = static_cast<const BodyState*>(x->getUserPointer());
    const auto* b = static_cast<const BodyState*>(y->getUserPointer());
    return a->hasSolids && b->hasSolids && (a->dynamic || b->dynamic);
  }
  const btCollisionObject* bodyObject = kx == kBodyEntry ? x : y;
  const btCollisionObject* colliderObject = kx == kBodyEntry ? y : x;
  const auto* b = static_cast<const BodyState*>(bodyObject->getUserPointer());
  const auto* c = static_cast<const ColliderState*>(colliderObject->getUserPointer());
  // A body's own and other bodies' colliders meet it through their bodies; triggers never touch.
  return b->dynamic && b->hasSolids && !c->body && !c->trigger;
}

// Collider-with-collider pairs are trigger pairs: we test them ourselves after the step, so
// Bullet's narrowphase skips them.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a->getUserIndex() == kColliderEntry && b->getUserIndex() == kColliderEntry) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Registration ----------------------------------------------------------------------------------

void PhysicsModule::Impl::addCollider(Collider& c) {
  auto cs = std::make_unique<ColliderState>();
  cs->collider = &c;
  cs->transform = &c.transform();
  cs->id = nextId++;
  if (nextId == 0) nextId = 1;
  cs->index = colliders.size();
  cs->object.setUserIndex(kColliderEntry);
  cs->object.setUserPointer(cs.get());
  c.module_ = &self;
  c.state_ = cs.get();
  ColliderState& ref = *cs;
  colliders.push_back(std::move(cs));
  watch.push_back({ref.transform, 0});
  bind(ref, ownerOf(c.object()));
  follow(ref);
}

void PhysicsModule::Impl::removeCollider(ColliderState& cs) {
  bind(cs, nullptr);
  removeProxy(cs);
  const uint32_t id = cs.id;
  previous.erase(
      std::remove_if(previous.begin(), previous.end(),
                     [id](uint64_t k) { return uint32_t(k >> 32) == id || uint32_t(k) == id; }),
      previous.end());
  cs.collider->module_ = nullptr;
  cs.collider->state_ = nullptr;
  const size_t i = cs.index;
  if (i + 1 != colliders.size()) {
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
    watch[i] = watch.back();
  }
  colliders.pop_back();  // frees cs
  watch.pop_back();
}

void PhysicsModule::Impl::addBody(Rigidbody& r) {
  if (bodyOf.count(&r.object())) {
    r.world().log().write("Rigidbody on \"" + r.object().name() +
                          "\": the object already has a rigid body; this one is ignored");
    return;
  }
  auto bs = std::make_unique<BodyState>();
  bs->rigidbody = &r;
  bs->object = &r.object();
  const btTransform pose = poseOf(r.transform());
  bs->motion.setWorldTransform(pose);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, &bs->motion, &bs->placeholder);
  bs->body = std::make_unique<btRigidBody>(info);
  bs->body->setUserIndex(kBodyEntry);
  bs->body->setUserPointer(bs.get());
  r.module_ = &self;
  r.state_ = bs.get();
  bodyOf[bs->object] = bs.get();
  bodies.push_back(std::move(bs));
  bindingsDirty = true;  // colliders on this object and below now belong to it
}

void PhysicsModule::Impl::removeBody(BodyState& bs) {
  takeOut(bs);
  // Its colliders turn static (or join a body further up) at the next sync.
  for (ColliderState* cs : bs.colliders) {
    removeProxy(*cs);
    cs->body = nullptr;
    cs->childIndex = -1;
    markDirty(*cs);
  }
  bs.colliders.clear();
  bs.rigidbody->module_ = nullptr;
  bs.rigidbody->state_ = nullptr;
  bodyOf.erase(bs.object);
  bindingsDirty = true;
  auto it =
      std::find_if(bodies.begin(), bodies.end(), [&](const auto& p) { return p.get() == &bs; });
  if (it != bodies.end()) {
    std::swap(*it, bodies.back());
    bodies.pop_back();
  }
}

// Components enabled before the module was added to the world register on its first step.
void PhysicsModule::Impl::scanLateComers(World& w) {
  scanned = true;
  for (const auto& o : w.objects())
    for (const auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && !r->module_) addBody(*r);
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->module_) addCollider(*col);
    }
}

// Following transforms --------------------------------------------------------------------------

BodyState* PhysicsModule::Impl::ownerOf(const Object& o) const {
  if (bodyOf.empty()) return nullptr;
  for (const Object* p = &o; p; p = p->parent()) {
    auto it = bodyOf.find(p);
    if (it != bodyOf.end()) return it->second;
  }
  return nullptr;
}

void PhysicsModule::Impl::bind(ColliderState& cs, BodyState* owner) {
  if (cs.body == owner) return;
  if (BodyState* old = cs.body) {
    // Out of the world before the compound loses the shape: no pair keeps a stale child.
    takeOut(*old);
    old->colliders.erase(std::find(old->colliders.begin(), old->colliders.end(), &cs));
    old->shapeDirty = true;
  }
  cs.body = owner;
  cs.childIndex = -1;
  if (owner) {
    owner->colliders.push_back(&cs);
    owner->shapeDirty = true;
  }
  removeProxy(cs);  // re-inserted by follow() under the new pair rule
  markDirty(cs);
}

void PhysicsModule::Impl::follow(ColliderState& cs) {
  const Transform& t = *cs.transform;
  glm::vec3 center, size;
  cs.collider->localBox(center, size);
  const glm::vec3 scale = glm::abs(t.lossyScale());
  cs.box.center = glm::vec3(t.localToWorld() * glm::vec4(center, 1.0f));
  cs.box.rotation = glm::normalize(t.rotation());
  cs.box.halfExtents = glm::max(0.5f * size * scale, glm::vec3(kMinHalfExtent));
  cs.version = t.version();

  const bool trigger = cs.collider->isTrigger();
  const bool reshape =
      !cs.shape ||
      glm::any(glm::greaterThan(glm::abs(cs.box.halfExtents - cs.shapeHalf), glm::vec3(1e-6f)));
  if (reshape || trigger != cs.trigger) {
    removeProxy(cs);  // drops contact algorithms that hold the old shape
    if (cs.body) {
      takeOut(*cs.body);
      cs.body->shapeDirty = true;
    }
  }
  if (reshape) {
    cs.shape = std::make_unique<btBoxShape>(toBt(cs.box.halfExtents));
    cs.shapeHalf = cs.box.halfExtents;
    cs.object.setCollisionShape(cs.shape.get());
  }
  cs.trigger = trigger;
  int flags = cs.object.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
  if (trigger || cs.body)
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  cs.object.setCollisionFlags(flags);
  cs.object.setWorldTransform(btTransform(toBt(cs.box.rotation), toBt(cs.box.center)));
  cs.dirty = false;
  watch[cs.index].version = cs.body ? 0 : cs.version;  // body colliders follow every step

  glm::vec3 min, max;
  cs.box.aabb(min, max);
  if (!cs.object.getBroadphaseHandle()) {
    insertProxy(cs);
  } else {
    // A box that only ever makes trigger pairs (a trigger, or a body's box: its contacts go
    // through the body) gets a broadphase leaf stretched ahead of its motion by its own half
    // size. Bullet searches the trees for new pairs only when a box leaves its leaf: every few
    // steps for a driven train instead of every step, where it was a quarter of the step.
    // Trigger pairs are tested exactly on the boxes after the step, so the looser leaf changes
    // no call; boxes that can touch a dynamic body keep tight leaves and Bullet's contacts.
    broadphase.setVelocityPrediction(cs.trigger || cs.body ? 1.0f : 0.0f);
    broadphase.setAabb(cs.object.getBroadphaseHandle(), toBt(min), toBt(max), &dispatcher);
    broadphase.setVelocityPrediction(0.0f);
  }
}

// A scene load's worth of new boxes costs one rebuild (about a millisecond for 2,000) instead of
// slower broadphase queries for the rest of the level.
void PhysicsModule::Impl::rebalanceStatics() {
  constexpr int kBatch = 64;
  if (insertedSinceRebalance < kBatch) return;
  // New proxies move to the fixed set after two broadphase passes without moving.
  if (++settleSteps < 3) return;
  broadphase.m_sets[1].optimizeTopDown();
  insertedSinceRebalance = 0;
  settleSteps = 0;
}

void PhysicsModule::Impl::insertProxy(ColliderState& cs) {
  if (!cs.body) ++insertedSinceRebalance;
  glm::vec3 min, max;
  cs.box.aabb(min, max);
  btBroadphaseProxy* proxy = broadphase.createProxy(toBt(min), toBt(max), BOX_SHAPE_PROXYTYPE,
                                                    &cs.object, btBroadphaseProxy::DefaultFilter,
                                                    btBroadphaseProxy::AllFilter, &dispatcher);
  cs.object.setBroadphaseHandle(proxy);
}

void PhysicsModule::Impl::removeProxy(ColliderState& cs) {
  btBroadphaseProxy* proxy = cs.object.getBroadphaseHandle();
  if (!proxy) return;
  broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
  broadphase.destroyProxy(proxy, &dispatcher);
  cs.object.setBroadphaseHandle(nullptr);
}

// Brings every collider and body up to its object's transform. Static colliders that did not move
// cost one version check; body colliders follow every time.
void PhysicsModule::Impl::syncAll() {
  if (bindingsDirty) {
    bindingsDirty = false;
    for (auto& cs : colliders) bind(*cs, ownerOf(cs->collider->object()));
  }
  // Read through a local pointer: with the vector read through `this`, the calls below made the
  // compiler reload its bounds every time round, and this loop runs once per collider.
  const Watch* w = watch.data();
  for (size_t i = 0, n = watch.size(); i < n; ++i) {
    if (w[i].version == w[i].transform->version()) continue;
    ColliderState& cs = *colliders[i];
    bind(cs, ownerOf(cs.collider->object()));  // re-parented under or out of a body
    follow(cs);
    w = watch.data();
  }
  for (auto& bs : bodies) refreshBody(*bs);
  parkKinematics();
}

}  // namespace sb
