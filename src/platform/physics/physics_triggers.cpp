// The physics module's trigger pairs: the overlaps of each step and their enter and stay calls
// (see physics_private.h).

#include "platform/physics/physics_private.h"

#include <algorithm>

namespace sb {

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

}  // namespace sb
