#pragma once
// A small physics world for tests: a World on a memory store with the physics types, a
// PhysicsModule, a trigger-recording component and helpers that build boxes and step time.

#include <string>
#include <vector>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_module.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/memory_store.h"

namespace sbtest {

// Records every trigger call its object receives, as "enter OTHER" / "stay OTHER" (the other
// collider's object name).
class TriggerLog final : public sb::Component {
 public:
  static constexpr const char* kTypeName = "TriggerLog";
  static void describe(sb::TypeBuilder<TriggerLog>& t);

  void onTriggerEnter(sb::Collider& other) override;
  void onTriggerStay(sb::Collider& other) override;
  int count(const std::string& what) const;

  std::vector<std::string> calls;
};

// Reports fixed local bounds, as a mesh renderer would.
class FakeMesh final : public sb::Component {
 public:
  static constexpr const char* kTypeName = "FakeMesh";
  static void describe(sb::TypeBuilder<FakeMesh>&) {}
  bool localBounds(glm::vec3& min, glm::vec3& max) const override;

  glm::vec3 min{-1.0f, 0.0f, -2.0f};
  glm::vec3 max{1.0f, 1.5f, 2.0f};
};

class PhysicsWorld {
 public:
  PhysicsWorld();

  // An object at `position` with a box collider of `size` (and a TriggerLog).
  sb::Object& box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                  bool trigger = false, sb::Object* parent = nullptr);
  // Adds a rigid body to `o`.
  sb::Rigidbody& body(sb::Object& o, bool kinematic, bool gravity = true, int constraints = 0);
  TriggerLog& log(sb::Object& o) { return *o.getComponent<TriggerLog>(); }
  // Runs `n` frames of one fixed step each.
  void steps(int n);

  sb::MemoryStore store;
  sb::World world;
  sb::PhysicsModule* physics;
};

}  // namespace sbtest
