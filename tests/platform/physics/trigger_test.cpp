// Trigger calls: the pair rule, enter once then stay, leaving and re-entering, and what takes no
// part (disabled colliders, inactive objects, destroyed objects).

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using sbtest::PhysicsWorld;

enum class Body { None, Kinematic, OnParent };

struct PairCase {
  const char* name;
  bool aTrigger, bTrigger;
  Body aBody, bBody;
  bool calls;
};

// Two overlapping boxes A and B, each a trigger or solid, with or without a rigid body (on
// itself or on its parent).
TEST(Triggers, PairRuleTable) {
  const PairCase cases[] = {
      {"two triggers, no body", true, true, Body::None, Body::None, false},
      {"trigger and solid, no body", true, false, Body::None, Body::None, false},
      {"two solids, both with bodies", false, false, Body::Kinematic, Body::Kinematic, false},
      {"trigger, solid with body", true, false, Body::None, Body::Kinematic, true},
      {"trigger with body, static solid", true, false, Body::Kinematic, Body::None, true},
      {"two triggers, one body", true, true, Body::Kinematic, Body::None, true},
      {"trigger, solid whose parent has the body", true, false, Body::None, Body::OnParent, true},
  };
  for (const PairCase& c : cases) {
    PhysicsWorld t;
    auto make = [&](const char* name, glm::vec3 at, bool trigger, Body body) -> sb::Object& {
      sb::Object* parent = nullptr;
      if (body == Body::OnParent) {
        parent = &t.world.createObject(std::string(name) + "Root");
        parent->transform().setPosition(at + glm::vec3(0, 0, -3));
        t.body(*parent, true);
      }
      sb::Object& o = t.box(name, at, glm::vec3(1), trigger, parent);
      if (body == Body::Kinematic) t.body(o, true);
      return o;
    };
    sb::Object& a = make("A", {0, 0, 0}, c.aTrigger, c.aBody);
    sb::Object& b = make("B", {0.5f, 0.2f, 0}, c.bTrigger, c.bBody);
    t.steps(3);
    if (c.calls) {
      EXPECT_EQ(t.log(a).count("enter B"), 1) << c.name;
      EXPECT_EQ(t.log(b).count("enter A"), 1) << c.name;
      EXPECT_EQ(t.log(a).count("stay B"), 3) << c.name;
      EXPECT_EQ(t.log(b).count("stay A"), 3) << c.name;
      EXPECT_EQ(t.log(a).calls.size() + t.log(b).calls.size(), 8u) << c.name;
    } else {
      EXPECT_TRUE(t.log(a).calls.empty()) << c.name << ": " << t.log(a).calls.front();
      EXPECT_TRUE(t.log(b).calls.empty()) << c.name;
    }
  }
}

// The engine rides through a trigger volume on its transform (as a path follower moves it):
// enter on the first overlapping step, stay every step inside, nothing outside, and a second
// pass enters again.
TEST(Triggers, KinematicBodyDrivenByTransformEntersStaysAndReenters) {
  PhysicsWorld t;
  sb::Object& zone = t.box("Zone", {0, 0, 10}, {4, 4, 2}, true);
  sb::Object& engine = t.box("Engine", {0, 0, 0}, {1, 1, 2}, false);
  t.body(engine, true);
  std::vector<int> insideSteps;
  auto drive = [&](float fromZ, float toZ, float stepZ) {
    for (float z = fromZ; stepZ > 0 ? z <= toZ : z >= toZ; z += stepZ) {
      engine.transform().setPosition({0, 0, z});
      t.steps(1);
    }
  };
  drive(0, 20, 0.5f);  // boxes overlap while |z - 10| <= 2: z = 8 .. 12, nine steps
  EXPECT_EQ(t.log(zone).count("enter Engine"), 1);
  EXPECT_EQ(t.log(engine).count("enter Zone"), 1);
  EXPECT_EQ(t.log(zone).count("stay Engine"), 9);
  EXPECT_EQ(t.log(engine).count("stay Zone"), 9);
  EXPECT_EQ(t.log(engine).calls.front(), "enter Zone");  // enter comes before that step's stay

  t.steps(5);  // parked beyond the zone: nothing more
  EXPECT_EQ(t.log(zone).calls.size(), 10u);

  drive(20, 0, -0.5f);  // back through it
  EXPECT_EQ(t.log(zone).count("enter Engine"), 2);
  EXPECT_EQ(t.log(zone).count("stay Engine"), 18);
}

enum class Leave { DisableCollider, DeactivateObject, DeactivateParent, Destroy };

struct LeaveCase {
  const char* name;
  Leave how;
  bool canReturn;
  // A destroy is carried out at the end of the frame it was requested in; that frame's step
  // still sees the object.
  int laterStays;
};

// A collider that leaves the physics while overlapping gets no more calls; coming back counts as
// a new entry. Colliders that start out disabled or inactive send nothing at all.
TEST(Triggers, CollidersThatLeaveTakeNoPart) {
  const LeaveCase cases[] = {
      {"disabled collider", Leave::DisableCollider, true, 0},
      {"inactive object", Leave::DeactivateObject, true, 0},
      {"inactive parent", Leave::DeactivateParent, true, 0},
      {"destroyed object", Leave::Destroy, false, 1},
  };
  for (const LeaveCase& c : cases) {
    PhysicsWorld t;
    sb::Object& holder = t.world.createObject("Holder");
    sb::Object& zone = t.box("Zone", {0, 0, 0}, glm::vec3(2), true, &holder);
    sb::Object& car = t.box("Car", {0.5f, 0, 0}, glm::vec3(1), false);
    t.body(car, true);
    auto leave = [&](bool away) {
      switch (c.how) {
        case Leave::DisableCollider:
          zone.getComponent<sb::BoxCollider>()->setEnabled(!away);
          break;
        case Leave::DeactivateObject:
          zone.setActive(!away);
          break;
        case Leave::DeactivateParent:
          holder.setActive(!away);
          break;
        case Leave::Destroy:
          if (away) t.world.destroy(zone);
          break;
      }
    };
    t.steps(2);
    ASSERT_EQ(t.log(car).count("enter Zone"), 1) << c.name;
    leave(true);
    t.steps(3);
    EXPECT_EQ(t.log(car).calls.size(), 3u + c.laterStays) << c.name << ": calls after leaving";
    EXPECT_EQ(t.physics->overlapCount(), 0u) << c.name;
    if (!c.canReturn) {
      EXPECT_EQ(t.physics->colliderCount(), 1u) << c.name;
      continue;
    }
    leave(false);
    t.steps(1);
    EXPECT_EQ(t.log(car).count("enter Zone"), 2) << c.name << ": returning enters again";
  }
}

TEST(Triggers, CollidersAddedDisabledOrInactiveSendNothing) {
  PhysicsWorld t;
  sb::Object& disabled = t.box("Disabled", {0, 0, 0}, glm::vec3(2), true);
  disabled.getComponent<sb::BoxCollider>()->setEnabled(false);
  sb::Object& inactive = t.box("Inactive", {0, 0, 0}, glm::vec3(2), true);
  inactive.setActive(false);
  sb::Object& car = t.box("Car", {0, 0, 0}, glm::vec3(1), false);
  t.body(car, true);
  t.steps(3);
  EXPECT_TRUE(t.log(car).calls.empty());
  EXPECT_TRUE(t.log(disabled).calls.empty());
}

// A trigger call that switches the other object off (a road vehicle hit by the train) or turns
// the engine's body dynamic must not upset the rest of the step.
class SwitchOffOnEnter final : public sb::Component {
 public:
  static constexpr const char* kTypeName = "SwitchOffOnEnter";
  static void describe(sb::TypeBuilder<SwitchOffOnEnter>&) {}
  void onTriggerEnter(sb::Collider& other) override {
    other.object().setActive(false);
    if (auto* b = object().getComponent<sb::Rigidbody>()) {
      b->setKinematic(false);
      b->setConstraints(80);
    }
  }
};

TEST(Triggers, CallsMaySwitchObjectsOffAndBodiesLoose) {
  PhysicsWorld t;
  t.world.registry().add<SwitchOffOnEnter>();
  sb::Object& engine = t.box("Engine", {0, 0, 0}, glm::vec3(1), true);
  t.body(engine, true);
  engine.addComponent<SwitchOffOnEnter>();
  sb::Object& carA = t.box("CarA", {0.3f, 0, 0}, glm::vec3(1), false);
  sb::Object& carB = t.box("CarB", {-0.3f, 0, 0}, glm::vec3(1), false);
  t.steps(1);
  // Pairs are handled in the order their colliders joined the physics, and within a pair the
  // earlier one hears first: the engine's call about CarA switches CarA off, so CarA hears
  // nothing and gets no stay; then the same happens to CarB.
  EXPECT_EQ(t.log(engine).calls, (std::vector<std::string>{"enter CarA", "enter CarB"}));
  EXPECT_TRUE(t.log(carA).calls.empty());
  EXPECT_TRUE(t.log(carB).calls.empty());
  EXPECT_FALSE(carA.activeSelf());
  EXPECT_FALSE(carB.activeSelf());
  EXPECT_TRUE(engine.getComponent<sb::Rigidbody>()->ownsPose());
  t.steps(3);
  EXPECT_EQ(t.log(engine).calls.size(), 2u);
  EXPECT_EQ(t.physics->overlapCount(), 0u);
  EXPECT_LT(engine.transform().position().y, 0.0f);  // let loose: it falls
}

}  // namespace
