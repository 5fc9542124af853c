#pragma once
// Path: a level's track (or road) as a smooth curve through control points, placed on an object.
//
// The control points are in the path object's local space; every world answer goes through the
// object's transform at the moment of the call, so a path may be moved with its level. Distances
// are in path-local units (metres on the unscaled track objects the levels use); a fraction is
// distance / length, 0 at the first point and 1 at the end.
//
// The arc-length table is rebuilt lazily, on the first query after the shape changed (through the
// setters below or a registry write of a shape field). A faulty shape is logged once per change
// ("Path 'Track': needs at least 2 distinct points, has 1") and leaves an empty path of length 0.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/path/spline.h"

namespace sb {

class Path : public Component {
 public:
  static constexpr const char* kTypeName = "Path";

  // --- Shape -----------------------------------------------------------------------------------
  const std::vector<glm::vec3>& points() const { return points_; }
  // Replaces the control points (path-local space).
  void setPoints(std::vector<glm::vec3> points);
  // "catmullRom" (default) or "bezier"; any other name is logged and the mode kept.
  std::string mode() const;
  void setMode(std::string mode);
  bool closed() const { return closed_; }
  void setClosed(bool closed);
  // Longest step of the arc-length table, in path units; kept within 0.01..50.
  float sampleSpacing() const { return sampleSpacing_; }
  void setSampleSpacing(float spacing);
  // Marks the table stale; the registry calls this after writing a shape field.
  void markDirty() { dirty_ = true; }

  // --- Queries (world space unless named local) ------------------------------------------------
  double length() const;
  // Fraction <-> distance; fractions are clamped to 0..1 (wrapped on a closed path).
  double distanceAt(double fraction) const;
  double fractionAt(double distance) const;
  glm::vec3 positionAt(double fraction) const { return positionAtDistance(distanceAt(fraction)); }
  glm::vec3 positionAtDistance(double distance) const;
  // Unit direction of travel.
  glm::vec3 tangentAt(double fraction) const { return tangentAtDistance(distanceAt(fraction)); }
  glm::vec3 tangentAtDistance(double distance) const;
  // The track's up: the world up (tracks are not banked).
  glm::vec3 upAt(double fraction) const;
  // World rotation whose +Z runs along the path and whose +Y is as close to up as it can be.
  glm::quat rotationAtDistance(double distance) const;
  // Fraction of the point on the path nearest to a world point. O(table size).
  double nearestFraction(glm::vec3 world) const;
  // The same, looking only within `window` path units of `hintFraction` (per-frame use).
  double nearestFraction(glm::vec3 world, double hintFraction, double window) const;

  // Puts `target` at `distance` along the path, facing along it (world position and rotation).
  // `cursor`: see Spline::positionAt; each follower and positioner keeps its own.
  void place(Transform& target, double distance, size_t* cursor = nullptr) const;

  // The curve in path-local space (mesh building, tests).
  const Spline& spline() const;

  void awake() override;
  static void describe(TypeBuilder<Path>& t);

 private:
  void ensureBuilt() const;
  // The path object's local-to-world matrix and rotation, recomputed only when it moved.
  void refreshPose() const;

  std::vector<glm::vec3> points_;
  SplineMode mode_ = SplineMode::CatmullRom;
  bool closed_ = false;
  float sampleSpacing_ = 0.5f;

  // The table is a cache of the shape above, so const queries may rebuild it.
  mutable Spline spline_;
  mutable bool dirty_ = true;
  mutable uint64_t poseVersion_ = 0;  // transform version the cached pose belongs to
  mutable glm::mat4 toWorld_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sb
