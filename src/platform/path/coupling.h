#pragma once
// Coupling: keeps a wagon a fixed distance behind its leader along the track.
//
// Sits on a wagon next to its PathPositioner. The leader is the engine (an object with a
// PathFollower) or the wagon ahead (an object with a PathPositioner, usually coupled itself).
// Every frame the coupling gives the wagon's positioner the leader's path and pins it `distance`
// path units behind the leader's current place (at the start of an open path at most).
//
// Order: the coupling first brings its leader up to date for this frame (the follower's step, or
// the coupling ahead), so a train of any length lines up in one frame whatever the scene order.
// A leader whose follower or positioner is disabled still has a last place on the path; the wagon
// holds its distance behind that. A disabled coupling, or a wagon whose positioner is disabled,
// moves nothing.

#include <cstddef>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {

class Object;
class Path;
class PathFollower;
class PathPositioner;

class Coupling : public Component {
 public:
  static constexpr const char* kTypeName = "Coupling";

  Object* leader() const { return leader_.get(); }
  void setLeader(Object* leader) { leader_ = leader; }
  // Path units between the leader's place and this wagon's; negative is stored as 0.
  float distance() const { return distance_; }
  void setDistance(float distance);

  // Brings the wagon's place up to date for this frame; once per frame, however often called.
  void applyFrame();

  void onEnable() override;
  void update() override;
  static void describe(TypeBuilder<Coupling>& t);

 private:
  // Where the leader is on which path; false when it has neither a path nor a place on one.
  // `depth` counts the couplings ahead already visited in this call chain.
  bool leaderPlace(bool advance, int depth, Path*& path, double& distance);
  void follow(bool advance, int depth);

  // The leader's and this wagon's path components, looked up again only when the leader
  // changes or an object gains components (components are never removed).
  void refreshLinks(Object* lead);

  Ref<Object> leader_;
  float distance_ = 0.0f;
  uint64_t appliedFrame_ = 0;
  const Object* linkedLeader_ = nullptr;
  size_t leaderComponents_ = 0, ownComponents_ = 0;
  PathFollower* leadFollower_ = nullptr;
  PathPositioner* leadPositioner_ = nullptr;
  Coupling* leadCoupling_ = nullptr;
  PathPositioner* own_ = nullptr;
};

}  // namespace sb
