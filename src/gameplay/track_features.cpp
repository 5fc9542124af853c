/*
 * Turns the trigger volumes under a level object into spans of distance along the track.
 * placeTrackFeatures walks the object tree, kindOf classifies each volume by its tag or by the
 * operations its event calls, and the path supplies the nearest point from which the span is
 * measured.
 */
#include "gameplay/track_features.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "gameplay/change_path.h"
#include "gameplay/game_manager.h"
#include "gameplay/item_event.h"
#include "platform/core/object.h"
#include "platform/path/path.h"
#include "platform/physics/box_collider.h"

namespace game {

namespace {

constexpr double kFeatureRange = 25.0;  // volumes further from the track are scenery

using Op = GameManager::Op;

bool isLeftJunction(const std::string& op) {
  return op == Op::kStartMovTrainLeft || op == Op::kLeftStops;
}
bool isRightJunction(const std::string& op) {
  return op == Op::kStartMovTrainRight || op == Op::kRightStops || op == Op::kRightStopsAgain;
}

// The kind of feature a trigger volume is; false when it is none.
bool kindOf(const sb::Object& o, TrackFeature& f) {
  // The comma expression sets the kind and then yields true as the result.
  if (o.compareTag("ReduceSpeed")) return f.kind = TrackFeature::Kind::SpeedZone, true;
  if (o.compareTag("StopPoint")) return f.kind = TrackFeature::Kind::StopPoint, true;
  if (o.compareTag("CrossingStart")) return f.kind = TrackFeature::Kind::CrossingStart, true;
  if (o.compareTag("CrossingStopPoint")) return f.kind = TrackFeature::Kind::CrossingStop, true;
  const auto* event = o.getComponent<ItemEvent>();
  if (!event || !o.getComponent<ChangePath>()) return false;
  f.kind = TrackFeature::Kind::Junction;
  bool junction = false;
  for (const auto& b : event->InteractEvent.bindings()) {
    if (!b.op) continue;
    // One left operation is enough to mark the junction left, even if other bindings name right
    // ones.
    if (isLeftJunction(b.op->name)) f.left = junction = true;
    if (isRightJunction(b.op->name)) junction = true;
  }
  return junction;
}

}  // namespace

std::vector<TrackFeature> placeTrackFeatures(const sb::Path& path, sb::Object& level) {
  std::vector<TrackFeature> out;
  std::vector<sb::Object*> stack{&level};
  while (!stack.empty()) {
    sb::Object* o = stack.back();
    stack.pop_back();
    // Children are pushed last to first, so the first child is popped first and the walk follows
    // child order.
    for (size_t i = o->childCount(); i-- > 0;) stack.push_back(o->child(i));
    if (!o->activeInHierarchy()) continue;
    auto* box = o->getComponent<sb::BoxCollider>();
    // The kind given here is a placeholder; kindOf overwrites it before the feature is stored.
    TrackFeature f{TrackFeature::Kind::SpeedZone};
    if (!box || !box->isTrigger() || !kindOf(*o, f)) continue;
    const glm::vec3 centre = o->transform().position();
    const double fraction = path.nearestFraction(centre);
    if (glm::length(path.positionAt(fraction) - centre) > kFeatureRange) continue;
    const glm::vec3 size = box->size() * o->transform().lossyScale();
    // The longer horizontal side is used whatever the volume's heading. A scaled size of 20 by 6
    // centred at 300 m gives 290 to 310; near the start of the path, from can be negative.
    const double half = 0.5 * std::max(size.x, size.z);
    const double at = path.distanceAt(fraction);
    f.from = at - half;
    f.to = at + half;
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(),
            [](const TrackFeature& a, const TrackFeature& b) { return a.from < b.from; });
  return out;
}

}  // namespace game
