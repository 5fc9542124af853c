/*
 * Places a wagon by pulling its leader up to date first, so places flow from the front of the
 * train backwards. The frame's first applyFrame call runs follow, which refreshes the cached
 * component links, gets the leader's path and distance from leaderPlace, and writes both to the
 * wagon's own positioner. Enabling takes the same route without advancing anything.
 */
#include "platform/path/coupling.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"

namespace sb {

void Coupling::setDistance(float distance) {
  // NaN fails this comparison as well, so it is stored as 0.
  distance_ = distance > 0.0f ? distance : 0.0f;
}

namespace {

// Longest chain of couplings followed when lining up at once; also ends a loop of couplings.
constexpr int kMaxChain = 256;

}  // namespace

void Coupling::refreshLinks(Object* lead) {
  if (object().components().size() != ownComponents_) {
    ownComponents_ = object().components().size();
    own_ = object().getComponent<PathPositioner>();
  }
  // A leader that has become null gets past this check once, which clears the cached pointers
  // below.
  if (lead == linkedLeader_ && (!lead || lead->components().size() == leaderComponents_)) return;
  linkedLeader_ = lead;
  leaderComponents_ = lead ? lead->components().size() : 0;
  leadFollower_ = lead ? lead->getComponent<PathFollower>() : nullptr;
  leadPositioner_ = lead ? lead->getComponent<PathPositioner>() : nullptr;
  leadCoupling_ = lead ? lead->getComponent<Coupling>() : nullptr;
}

bool Coupling::leaderPlace(bool advance, int depth, Path*& path, double& distance) {
  // The depth limit matters to the non-advancing walk; the advancing one goes through applyFrame,
  // which restarts at depth 0 and relies on its frame stamp.
  if (!linkedLeader_ || depth > kMaxChain) return false;
  if (PathFollower* follower = leadFollower_) {
    if (advance && follower->isActiveAndEnabled()) follower->advanceFrame();
    path = follower->path();
    distance = follower->distance();
    return path != nullptr;
  }
  if (PathPositioner* positioner = leadPositioner_) {
    if (Coupling* ahead = leadCoupling_; ahead && ahead->isActiveAndEnabled()) {
      if (advance)
        ahead->applyFrame();
      else
        ahead->follow(false, depth + 1);
    }
    // Read only after the coupling ahead has moved this positioner, or the wagon would trail last
    // frame's place.
    path = positioner->path();
    distance = positioner->distance();
    return path != nullptr;
  }
  return false;
}

void Coupling::follow(bool advance, int depth) {
  refreshLinks(leader_.get());
  Path* path = nullptr;
  double lead = 0.0;
  if (!own_ || !leaderPlace(advance, depth, path, lead)) return;
  if (!own_->isActiveAndEnabled()) return;
  own_->setPath(path);
  // With the engine at 12 and a distance of 5, this wagon is set to 7 and one coupled 5 behind it
  // to 2.
  own_->setDistance(lead - static_cast<double>(distance_));
}

void Coupling::applyFrame() {
  const uint64_t frame = world().frameCount();
  if (appliedFrame_ == frame) return;
  appliedFrame_ = frame;  // before following the leader: a coupling loop ends here
  follow(true, 0);
}

void Coupling::onEnable() {
  // In line at once, before this frame's trigger checks; time is counted in update.
  follow(false, 0);
}

void Coupling::update() {
  applyFrame();
}

void Coupling::describe(TypeBuilder<Coupling>& t) {
  t.field("leader", &Coupling::leader_);
  t.property("distance", &Coupling::distance, &Coupling::setDistance);
}

}  // namespace sb
