#pragma once
// The physics module's private parts, shared by its files (not for use outside them):
//   physics_module.cpp      the public face: the step, ray casts, registration calls
//   physics_broadphase.cpp  Bullet's pair rule, registering colliders and bodies, and following
//                           their transforms into the broadphase
//   physics_bodies.cpp      rigid bodies: compound shapes, configuration, parking, write-back
//   physics_triggers.cpp    trigger pairs and their enter and stay calls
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
#include "platform/physics/physics_module.h"
#include "platform/physics/rigidbody.h"

namespace sb {

// --- Records ---------------------------------------------------------------------------------

// btCollisionObject user index: which record the user pointer holds.
inline constexpr int kColliderEntry = 1;
inline constexpr int kBodyEntry = 2;

// Box shapes thinner than this would give Bullet degenerate boxes.
inline constexpr float kMinHalfExtent = 1e-4f;
// Rays longer than this are clipped (the broadphase needs a finite end).
inline constexpr float kMaxRayLength = 1e7f;

inline btVector3 toBt(glm::vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline btQuaternion toBt(glm::quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::vec3 toGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
inline glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform poseOf(const Transform& t) {
  return btTransform(toBt(glm::normalize(t.rotation())), toBt(t.position()));
}

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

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

// --- Bullet set-up (physics_broadphase.cpp) --------------------------------------------------

// The pair rule, applied when the broadphase first sees two boxes meet.
bool wantsPair(const btCollisionObject* x, const btCollisionObject* y);

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return wantsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                     static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Skips Bullet's narrowphase for collider-with-collider (trigger) pairs.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info);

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

// --- Impl ------------------------------------------------------------------------------------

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
  // touch every page when made, which a start-up pays for in full. A level's pairs number in
  // the tens (train, cars, the active level's boxes); 512 of each is ample, and Bullet takes
  // more from the heap should a pool ever run dry.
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

}  // namespace sb
