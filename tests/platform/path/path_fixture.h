#pragma once
// A world with the path types registered, and the pieces the path tests build their small
// tracks and trains from.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/world.h"
#include "platform/path/coupling.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"
#include "platform/store/memory_store.h"
#include "test_support.h"

namespace sbtest {

// Stands in for the physics module's rigid body: same registered name and the two fields the
// path module reads. Defaults as a body added at run time: dynamic, gravity on.
class FakeBody : public sb::Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void describe(sb::TypeBuilder<FakeBody>& t);
  bool isKinematic = false;
  bool useGravity = true;
};

struct PathWorld {
  PathWorld();
  sb::MemoryStore store;
  sb::World world{store};

  // A path object at the origin with these control points (Catmull-Rom).
  sb::Path& makePath(std::vector<glm::vec3> points, const std::string& name = "Track");
  // An engine following `path` at `speed` from fraction `start`.
  sb::PathFollower& makeEngine(sb::Path& path, float speed, double start = 0.0);
  // A wagon coupled `gap` units behind `leader`.
  sb::Coupling& makeWagon(sb::Object& leader, float gap, const std::string& name = "Wagon");
  void frames(int n, float dt = kFrame);
  // The value of a registered field, written through the registry as a scene file would.
  void setField(sb::Component& c, const std::string& field, const sb::Value& v);
};

// Points along a quarter circle of `radius` about the origin (in XZ), `count` of them, followed
// by a straight run of `straight` units: a curve whose arc length is known.
std::vector<glm::vec3> arcThenStraight(float radius, int count, float straight);

}  // namespace sbtest
