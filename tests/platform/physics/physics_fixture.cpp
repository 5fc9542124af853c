/*
 * Builds the world the physics tests run in and records the trigger calls its objects receive. The
 * constructor registers the component types and adds the physics module. Tests then assemble
 * objects with box() and body() and advance time with steps(), and each trigger call lands as text
 * in the object's own TriggerLog.
 */
#include "physics_fixture.h"

#include <algorithm>

#include "platform/physics/register_types.h"
#include "platform/scene/scene_loader.h"

namespace sbtest {

void TriggerLog::onTriggerEnter(sb::Collider& other) {
  calls.push_back("enter " + other.object().name());
}
void TriggerLog::onTriggerStay(sb::Collider& other) {
  calls.push_back("stay " + other.object().name());
}
// Compares whole strings, so "enter Car" does not count "enter CarA".
int TriggerLog::count(const std::string& what) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}
void TriggerLog::describe(sb::TypeBuilder<TriggerLog>&) {}

bool FakeMesh::localBounds(glm::vec3& lo, glm::vec3& hi) const {
  // Parameters named min and max would hide the fields read here.
  lo = min;
  hi = max;
  return true;
}

PhysicsWorld::PhysicsWorld() : world(store, sb::sceneFiles()) {
  world.log().setEcho(false);
  sb::registerPhysicsTypes(world.registry());
  world.registry().add<TriggerLog>();
  world.registry().add<FakeMesh>();
  physics = &world.addModule(std::make_unique<sb::PhysicsModule>());
}

sb::Object& PhysicsWorld::box(const std::string& name, glm::vec3 position, glm::vec3 size,
                              bool trigger, sb::Object* parent) {
  sb::Object& o = world.createObject(name, parent);
  o.transform().setPosition(position);
  // log() dereferences this component unchecked, so it needs objects made here.
  o.addComponent<TriggerLog>();
  auto* c = o.addComponent<sb::BoxCollider>();
  c->setSize(size);
  c->setTrigger(trigger);
  return o;
}

sb::Rigidbody& PhysicsWorld::body(sb::Object& o, bool kinematic, bool gravity, int constraints) {
  auto* b = o.addComponent<sb::Rigidbody>();
  b->setKinematic(kinematic);
  b->setUseGravity(gravity);
  b->setConstraints(constraints);
  return *b;
}

void PhysicsWorld::steps(int n) {
  // An overlapping pair thus logs three stays after steps(3).
  for (int i = 0; i < n; ++i) world.frame(sb::World::kFixedStep);
}

}  // namespace sbtest
