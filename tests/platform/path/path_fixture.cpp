#include "path_fixture.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/path/register_types.h"

namespace sbtest {

void FakeBody::describe(sb::TypeBuilder<FakeBody>& t) {
  t.field("isKinematic", &FakeBody::isKinematic);
  t.field("useGravity", &FakeBody::useGravity);
}

PathWorld::PathWorld() {
  world.log().setEcho(false);
  sb::registerPathTypes(world.registry());
  world.registry().add<FakeBody>();
}

sb::Path& PathWorld::makePath(std::vector<glm::vec3> points, const std::string& name) {
  sb::Object& o = world.createObject(name);
  auto* p = o.addComponent<sb::Path>();
  p->setPoints(std::move(points));
  return *p;
}

sb::PathFollower& PathWorld::makeEngine(sb::Path& path, float speed, double start) {
  sb::Object& o = world.createObject("Engine");
  auto* f = o.addComponent<sb::PathFollower>();
  f->setPath(&path);
  f->setFollowSpeed(speed);
  f->setStartPosition(start);
  return *f;
}

// The positioner gets no path here; the wagon takes its place on the track from its leader.
sb::Coupling& PathWorld::makeWagon(sb::Object& leader, float gap, const std::string& name) {
  sb::Object& o = world.createObject(name);
  o.addComponent<sb::PathPositioner>();
  auto* c = o.addComponent<sb::Coupling>();
  c->setLeader(&leader);
  c->setDistance(gap);
  return *c;
}

void PathWorld::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.frame(dt);
}

void PathWorld::setField(sb::Component& c, const std::string& field, const sb::Value& v) {
  const sb::FieldInfo* f = c.type().field(field);
  // Returns before the null dereference below when the name is not registered.
  ASSERT_NE(f, nullptr) << field;
  f->set(c, v);
}

std::vector<glm::vec3> arcThenStraight(float radius, int count, float straight) {
  std::vector<glm::vec3> pts;
  for (int i = 0; i < count; ++i) {
    // Both ends of the quarter turn are included, so `count` must be at least 2: 9 points lie 90 /
    // 8 = 11.25 degrees apart.
    const float a = std::numbers::pi_v<float> * 0.5f * static_cast<float>(i) / (count - 1);
    pts.emplace_back(radius * std::cos(a), 0.0f, radius * std::sin(a));
  }
  // The arc ends at (0, 0, radius) heading along -X, so the straight run continues in that
  // direction.
  pts.emplace_back(-straight, 0.0f, radius);
  return pts;
}

}  // namespace sbtest
