#pragma once
// The hazards of a level as a driver meets them, placed by distance along the level's track path:
// the speed zones, the stop point at the platform, each level crossing (its start volume and its
// stop line) and the junctions with the button their signs ask for. Read from the level's own
// volumes (tags "ReduceSpeed", "StopPoint", "CrossingStart", "CrossingStopPoint", and the
// ChangePath + ItemEvent volumes with the junction operation their event calls). Used by the
// driver aids on the HUD and by the autopilot.

#include <vector>

namespace sb {
class Object;
class Path;
}  // namespace sb

namespace game {

struct TrackFeature {
  enum class Kind { SpeedZone, StopPoint, CrossingStart, CrossingStop, Junction } kind;
  double from = 0;    // where its volume begins along the track (metres)
  double to = 0;      // where it ends
  bool left = false;  // a junction: the left button is the one to hold (else the right)
};

// Every active trigger volume under `level` within 25 m of `path` that is one of the features,
// sorted by where it begins. Volumes further from the track are scenery (a wrong branch's own).
std::vector<TrackFeature> placeTrackFeatures(const sb::Path& path, sb::Object& level);

}  // namespace game
