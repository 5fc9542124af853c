#include "platform/path/coupling.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/path/path_positioner.h"

namespace sb {

void Coupling::setDistance(float distance) {
  distance_ = distance > 0.0f ? distance : 0.0f;
}

namespace {

// Longest chain of couplings followed when lining up at once; also ends a loop of couplings.
constexpr int kMaxChain = 256;

}  // namespace

bool Coupling::leaderPlace(bool advance, int depth, Path*& path, double& distance) {
  Object* lead = leader_.get();
  if (!lead || depth > kMaxChain) return false;
  if (auto* follower = lead->getComponent<PathFollower>()) {
    if (advance && follower->isActiveAndEnabled()) follower->advanceFrame();
    path = follower->path();
    distance = follower->distance();
    return path != nullptr;
  }
  if (auto* positioner = lead->getComponent<PathPositioner>()) {
    if (auto* ahead = lead->getComponent<Coupling>(); ahead && ahead->isActiveAndEnabled()) {
      if (advance)
        ahead->applyFrame();
      else
        ahead->follow(false, depth + 1);
    }
    path = positioner->path();
    distance = positioner->distance();
    return path != nullptr;
  }
  return false;
}

void Coupling::follow(bool advance, int depth) {
  auto* own = object().getComponent<PathPositioner>();
  Path* path = nullptr;
  double lead = 0.0;
  if (!own || !leaderPlace(advance, depth, path, lead)) return;
  if (!own->isActiveAndEnabled()) return;
  own->setPath(path);
  own->setDistance(lead - static_cast<double>(distance_));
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
