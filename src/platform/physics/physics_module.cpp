#include "platform/physics/physics_module.h"

// Sections
//   1. Records of registered colliders and bodies; conversions
//   2. Bullet set-up: the pair filter and the near callback
//   3. Impl: registration, following transforms, bodies, the step, trigger calls, ray casts
//   4. PhysicsModule: the public face
//
// How the work is split with Bullet: every collider has a btCollisionObject of its own that sits
// in the broadphase only (not in the dynamics world's object list, so 2,000 resting boxes cost the
// dynamics nothing). Each Rigidbody is a btRigidBody in the dynamics world whose compound shape
// holds its solid colliders. The broadphase finds candidate pairs through our filter (the trigger
// pair rule, and contact pairs for dynamic bodies); Bullet's narrowphase and solver handle the
// contact pairs; trigger pairs and ray casts are tested exactly against our own oriented boxes.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/box_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace sb {

// --- 1. Records --------------------------------------------------------------------------------

namespace {

// btCollisionObject user index: which record the user pointer holds.
constexpr int kColliderEntry = 1;
constexpr int kBodyEntry = 2;

// Box shapes thinner than this would give Bullet degenerate boxes.
constexpr float kMinHalfExtent = 1e-4f;
// Rays longer than this are clipped (the broadphase needs a finite end).
constexpr float kMaxRayLength = 1e7f;

btVector3 toBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
btQuaternion toBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
glm::vec3 toGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
btTransform poseOf(const Transform& t) {
  return btTransform(toBt(glm::normalize(t.rotation())), toBt(t.position()));
}

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

}  // namespace

struct ColliderState {
  Collider* collider = nullptr;
  const Transform* transform = nullptr;
  uint32_t id = 0;   // fresh per registration: a collider that leaves and returns enters again
  size_t index = 0;  // in Impl::colliders
  btCollisionObject object;  // broadphase entry: rays, trigger pairs, static contact surface
  std::unique_ptr<btBoxShape> shape;
  glm::vec3 shapeHalf{-1.0f};  // half extents `shape` was built with
  OrientedBox box;             // in world space, as last followed
  BodyState* body = nullptr;   // owning body, or null: static
  int childIndex = -1;         // in the body's compound (solid colliders only)
  uint64_t version = 0;        // transform version last followed
  bool dirty = true;           // shape or trigger flag changed since last followed
  bool trigger = false;        // as the broadphase last filtered it
};

struct BodyState {
  Rigidbody* rigidbody = nullptr;
  Object* object = nullptr;
  btDefaultMotionState motion;
  btCompoundShape compound{false};
  btSphereShape placeholder{0.05f};  // the shape while the body has no solid collider
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> colliders;
  uint64_t version = 0;  // transform version after the last write-back (dynamic bodies)
  int depth = 0;         // hierarchy depth, for writing parents before children
  bool shapeDirty = true;
  bool configDirty = true;
  bool dynamic = false;  // simulated: owns its object's pose
  bool hasSolids = false;
  bool inWorld = false;  // configured and taking part: in Bullet's world unless parked
  bool parked = false;   // kinematic, kept out of Bullet's world (Impl::parkKinematics)
};

// --- 2. Bullet set-up --------------------------------------------------------------------------

namespace {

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

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return wantsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                     static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Collider-with-collider pairs are trigger pairs: we test them ourselves after the step, so
// Bullet's narrowphase skips them.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a->getUserIndex() == kColliderEntry && b->getUserIndex() == kColliderEntry) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Collects the nearest collider box that a ray enters, from the broadphase's candidates.
struct NearestRay final : btBroadphaseRayCallback {
  NearestRay(glm::vec3 o, glm::vec3 d, float maxDistance)
      : origin(o), direction(d), best(maxDistance) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = maxDistance;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() != kColliderEntry) return true;
    const auto* c = static_cast<const ColliderState*>(o->getUserPointer());
    float distance;
    glm::vec3 normal;
    if (rayHitsBox(c->box, origin, direction, best, distance, normal) &&
        (!hit || distance < best)) {
      hit = c;
      best = distance;
      bestNormal = normal;
    }
    return true;
  }
  glm::vec3 origin, direction;
  float best;
  glm::vec3 bestNormal{0.0f};
  const ColliderState* hit = nullptr;
};

}  // namespace

// --- 3. Impl -----------------------------------------------------------------------------------

struct PhysicsModule::Impl {
  explicit Impl(PhysicsModule& owner) : self(owner) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&nearCallback);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(gravity));
  }
  ~Impl();

  // Registration.
  void addCollider(Collider& c);
  void removeCollider(ColliderState& cs);
  void addBody(Rigidbody& r);
  void removeBody(BodyState& bs);
  void scanLateComers(World& w);

  // Following transforms.
  BodyState* ownerOf(const Object& o) const;
  void bind(ColliderState& cs, BodyState* owner);
  void follow(ColliderState& cs);
  void insertProxy(ColliderState& cs);
  void removeProxy(ColliderState& cs);
  void syncAll();
  void rebalanceStatics();
  void markDirty(ColliderState& cs) {
    cs.dirty = true;
    watch[cs.index].version = 0;
  }

  // Bodies.
  void takeOut(BodyState& bs);
  void rebuildCompound(BodyState& bs);
  void updateChildPoses(BodyState& bs);
  void configure(BodyState& bs);
  void refreshBody(BodyState& bs);
  void parkKinematics();
  void writeBack();

  // Triggers.
  void collectOverlaps();
  void sendTriggerCalls(World& w);

  PhysicsModule& self;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  // Bullet's default pools hold 4,096 contact manifolds and 4,096 pair algorithms (~4 MB) and
  // touch every page when made: a quarter of the headless start-up went to faulting them in. A
  // level's pairs number in the tens (train, cars, the active level's boxes); 512 of each is
  // ample, and Bullet takes more from the heap should a pool ever run dry.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<std::unique_ptr<ColliderState>> colliders;
  // Beside `colliders`, index for index: what the per-step scan reads, packed, so that 2,000
  // resting boxes cost one version read each. Version 0 never matches: visit next sync.
  struct Watch {
    const Transform* transform;
    uint64_t version;
  };
  std::vector<Watch> watch;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::unordered_map<const Object*, BodyState*> bodyOf;
  std::vector<BodyState*> order;  // scratch: dynamic bodies, parents first
  int dynamicInWorld = 0;
  bool kinematicsParked = true;

  struct Pair {
    uint64_t key;
    Collider* a;
    Collider* b;
    bool entered;
  };
  std::vector<Pair> current;       // this step's overlapping trigger pairs, by key
  std::vector<uint64_t> previous;  // keys of the last step's, sorted
  uint32_t nextId = 1;
  bool bindingsDirty = false;
  bool scanned = false;
  // Boxes inserted one by one in scene order (along the track) make a poor broadphase tree;
  // once a batch of them has settled into the fixed set, it is rebuilt top-down.
  int insertedSinceRebalance = 0;
  int settleSteps = 0;
};

PhysicsModule::Impl::~Impl() {
  for (auto& cs : colliders) {
    removeProxy(*cs);
    cs->collider->module_ = nullptr;
    cs->collider->state_ = nullptr;
  }
  for (auto& bs : bodies) {
    takeOut(*bs);
    bs->rigidbody->module_ = nullptr;
    bs->rigidbody->state_ = nullptr;
  }
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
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

// Bodies ----------------------------------------------------------------------------------------

void PhysicsModule::Impl::takeOut(BodyState& bs) {
  if (!bs.inWorld) return;
  if (!bs.parked) world.removeRigidBody(bs.body.get());
  if (bs.dynamic) --dynamicInWorld;
  bs.parked = false;
  bs.inWorld = false;
  bs.configDirty = true;
}

// Child poses relative to the body's object (position and rotation; scale is in the boxes).
static btTransform relativePose(const BodyState& bs, const ColliderState& cs) {
  const Transform& t = bs.object->transform();
  const glm::quat inv = glm::conjugate(glm::normalize(t.rotation()));
  return btTransform(toBt(inv * cs.box.rotation), toBt(inv * (cs.box.center - t.position())));
}

void PhysicsModule::Impl::rebuildCompound(BodyState& bs) {
  takeOut(bs);
  while (bs.compound.getNumChildShapes() > 0)
    bs.compound.removeChildShapeByIndex(bs.compound.getNumChildShapes() - 1);
  for (ColliderState* cs : bs.colliders) {
    cs->childIndex = -1;
    if (cs->trigger || !cs->shape) continue;
    cs->childIndex = bs.compound.getNumChildShapes();
    bs.compound.addChildShape(relativePose(bs, *cs), cs->shape.get());
  }
  bs.hasSolids = bs.compound.getNumChildShapes() > 0;
  bs.shapeDirty = false;
}

// A collider on a child object may move relative to its body (an animated part).
void PhysicsModule::Impl::updateChildPoses(BodyState& bs) {
  bool moved = false;
  for (ColliderState* cs : bs.colliders) {
    if (cs->childIndex < 0) continue;
    const btTransform rel = relativePose(bs, *cs);
    const btTransform& now = bs.compound.getChildTransform(cs->childIndex);
    if ((rel.getOrigin() - now.getOrigin()).length2() > 1e-10f ||
        (rel.getRotation() - now.getRotation()).length2() > 1e-10f) {
      bs.compound.updateChildTransform(cs->childIndex, rel, false);
      moved = true;
    }
  }
  if (moved) bs.compound.recalculateLocalAabb();
}

void PhysicsModule::Impl::configure(BodyState& bs) {
  takeOut(bs);
  const Rigidbody& r = *bs.rigidbody;
  btRigidBody& body = *bs.body;
  const bool wasDynamic = bs.dynamic;
  bs.dynamic = r.ownsPose();
  btCollisionShape* shape = bs.hasSolids ? static_cast<btCollisionShape*>(&bs.compound)
                                         : static_cast<btCollisionShape*>(&bs.placeholder);
  body.setCollisionShape(shape);
  if (bs.dynamic) {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(r.mass(), inertia);
    body.setMassProps(r.mass(), inertia);
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    const int c = r.constraints();
    const btVector3 linear(c & Rigidbody::kFreezePositionX ? 0 : 1,
                           c & Rigidbody::kFreezePositionY ? 0 : 1,
                           c & Rigidbody::kFreezePositionZ ? 0 : 1);
    const btVector3 angular(c & Rigidbody::kFreezeRotationX ? 0 : 1,
                            c & Rigidbody::kFreezeRotationY ? 0 : 1,
                            c & Rigidbody::kFreezeRotationZ ? 0 : 1);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    // A body let go keeps the velocity it had while it was driven (a derailing train runs on),
    // except along frozen axes.
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  } else {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearFactor(btVector3(1, 1, 1));
    body.setAngularFactor(btVector3(1, 1, 1));
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
  body.updateInertiaTensor();
  if (!bs.dynamic || !wasDynamic || bs.object->transform().version() != bs.version) {
    const btTransform pose = poseOf(bs.object->transform());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    bs.motion.setWorldTransform(pose);
  }
  bs.parked = !bs.dynamic && kinematicsParked;
  if (!bs.parked)
    world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (bs.dynamic) {
    body.setGravity(toBt(gravity));
    ++dynamicInWorld;
  }
  bs.inWorld = true;
  bs.configDirty = false;
  bs.version = bs.object->transform().version();
}

void PhysicsModule::Impl::refreshBody(BodyState& bs) {
  if (bs.shapeDirty)
    rebuildCompound(bs);
  else
    updateChildPoses(bs);
  if (bs.configDirty || !bs.inWorld) configure(bs);
  const Transform& t = bs.object->transform();
  if (!bs.dynamic) {
    bs.motion.setWorldTransform(poseOf(t));  // Bullet derives the kinematic velocity from it
  } else if (t.version() != bs.version) {
    // Something else moved a body that physics owns: teleport it there.
    const btTransform pose = poseOf(t);
    bs.body->setWorldTransform(pose);
    bs.body->setInterpolationWorldTransform(pose);
    bs.body->activate(true);
    bs.version = t.version();
  }
}

// A kinematic body only ever pairs with dynamic bodies (wantsPair), so while there is none it has
// nothing to do in Bullet's world, yet there it cost a pose-to-box update and a broadphase move
// every step: with a driven train of eleven bodies, half the step. So kinematic bodies stay out
// of it (parked) until the first dynamic body arrives, and leave again with the last. Their
// velocity still has to be known when one is let go (a derailing train runs on), so the step
// keeps it for them as Bullet would (saveKinematicState).
void PhysicsModule::Impl::parkKinematics() {
  const bool park = dynamicInWorld == 0;
  if (park == kinematicsParked) return;
  kinematicsParked = park;
  for (auto& bs : bodies) {
    if (!bs->inWorld || bs->dynamic) continue;
    if (park)
      world.removeRigidBody(bs->body.get());
    else
      world.addRigidBody(bs->body.get(), btBroadphaseProxy::DefaultFilter,
                         btBroadphaseProxy::AllFilter);
    bs->parked = park;
  }
}

// Dynamic bodies' poses to their objects, parents before children (a parent's write moves its
// children, whose own write then wins).
void PhysicsModule::Impl::writeBack() {
  order.clear();
  for (auto& bs : bodies) {
    if (!bs->dynamic || !bs->inWorld || !bs->body->isActive()) continue;
    bs->depth = 0;
    for (const Object* p = bs->object->parent(); p; p = p->parent()) ++bs->depth;
    order.push_back(bs.get());
  }
  std::sort(order.begin(), order.end(),
            [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
  for (BodyState* bs : order) {
    const btTransform& pose = bs->body->getWorldTransform();
    Transform& t = bs->object->transform();
    t.setPosition(toGlm(pose.getOrigin()));
    t.setRotation(glm::normalize(toGlm(pose.getRotation())));
  }
  for (BodyState* bs : order) bs->version = bs->object->transform().version();
}

// Triggers --------------------------------------------------------------------------------------

// The trigger pairs that overlap now, tested exactly on the boxes the broadphase saw this step.
void PhysicsModule::Impl::collectOverlaps() {
  current.clear();
  btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* x = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* y = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    if (x->getUserIndex() != kColliderEntry || y->getUserIndex() != kColliderEntry) continue;
    const auto* a = static_cast<const ColliderState*>(x->getUserPointer());
    const auto* b = static_cast<const ColliderState*>(y->getUserPointer());
    if (!boxesOverlap(a->box, b->box)) continue;
    if (a->id > b->id) std::swap(a, b);  // the collider that joined first hears first
    current.push_back({pairKey(a->id, b->id), a->collider, b->collider, false});
  }
  std::sort(current.begin(), current.end(),
            [](const Pair& p, const Pair& q) { return p.key < q.key; });
  for (Pair& p : current) p.entered = !std::binary_search(previous.begin(), previous.end(), p.key);
  previous.clear();
  for (const Pair& p : current) previous.push_back(p.key);
}

// Calls may disable, deactivate or add colliders; a collider that left the physics since the
// pair was found gets no further call.
void PhysicsModule::Impl::sendTriggerCalls(World& w) {
  for (const Pair& p : current) {
    const uint32_t lo = uint32_t(p.key), hi = uint32_t(p.key >> 32);
    auto alive = [&] {
      const ColliderState* a = p.a->state_;
      const ColliderState* b = p.b->state_;
      return a && b && (a->id == lo || a->id == hi) && (b->id == lo || b->id == hi);
    };
    if (p.entered) {
      if (alive()) w.sendTriggerEnter(p.a->object(), *p.b);
      if (alive()) w.sendTriggerEnter(p.b->object(), *p.a);
    }
    if (alive()) w.sendTriggerStay(p.a->object(), *p.b);
    if (alive()) w.sendTriggerStay(p.b->object(), *p.a);
  }
}

// --- 4. PhysicsModule --------------------------------------------------------------------------

PhysicsModule::PhysicsModule() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::physicsStep(World& world, float dt) {
  Impl& m = *impl_;
  if (!m.scanned) m.scanLateComers(world);
  m.syncAll();
  m.rebalanceStatics();
  if (dt > 0.0f) {
    // What stepSimulation does for the kinematic bodies in Bullet's world (it skips a step of
    // zero length too).
    if (m.kinematicsParked && !btFuzzyZero(dt))
      for (auto& bs : m.bodies)
        if (bs->parked) bs->body->saveKinematicState(dt);
    m.world.stepSimulation(dt, 0);  // one step of exactly dt: the world fixes it
  }
  m.writeBack();
  m.collectOverlaps();
  m.sendTriggerCalls(world);
}

std::optional<RaycastHit> PhysicsModule::raycast(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance) {
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
  impl_->syncAll();
  const glm::vec3 dir = direction / length;
  const float reach = std::min(maxDistance, kMaxRayLength);
  NearestRay ray(origin, dir, reach);
  impl_->broadphase.rayTest(toBt(origin), toBt(origin + dir * reach), ray);
  if (!ray.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = ray.hit->collider;
  hit.distance = ray.best;
  hit.point = origin + dir * ray.best;
  hit.normal = ray.bestNormal;
  return hit;
}

void PhysicsModule::setGravity(glm::vec3 gravity) {
  impl_->gravity = gravity;
  impl_->world.setGravity(toBt(gravity));
  for (auto& bs : impl_->bodies)
    if (bs->dynamic) bs->body->activate(true);
}

glm::vec3 PhysicsModule::gravity() const {
  return impl_->gravity;
}
size_t PhysicsModule::colliderCount() const {
  return impl_->colliders.size();
}
size_t PhysicsModule::bodyCount() const {
  return impl_->bodies.size();
}
size_t PhysicsModule::overlapCount() const {
  return impl_->previous.size();
}

void PhysicsModule::addCollider(Collider& c) {
  if (!c.state_) impl_->addCollider(c);
}
void PhysicsModule::removeCollider(Collider& c) {
  if (c.state_) impl_->removeCollider(*c.state_);
}
void PhysicsModule::colliderChanged(Collider& c) {
  if (c.state_) impl_->markDirty(*c.state_);
}
Rigidbody* PhysicsModule::attachedRigidbody(const Collider& c) const {
  return c.state_ && c.state_->body ? c.state_->body->rigidbody : nullptr;
}
void PhysicsModule::addBody(Rigidbody& b) {
  if (!b.state_) impl_->addBody(b);
}
void PhysicsModule::removeBody(Rigidbody& b) {
  if (b.state_) impl_->removeBody(*b.state_);
}
void PhysicsModule::bodyChanged(Rigidbody& b) {
  if (b.state_) b.state_->configDirty = true;
}

ColliderState* PhysicsModule::stateOf(const Collider& c) {
  return c.state_;
}
BodyState* PhysicsModule::stateOf(const Rigidbody& b) {
  return b.state_;
}

}  // namespace sb
