#pragma once
// Spline: a smooth curve through control points, sampled into an arc-length table so that a
// position can be asked for by distance along the curve. Pure geometry, in whatever space the
// points are given (a Path keeps them in its object's local space).
//
// Two kinds of curve:
//   CatmullRom  centripetal Catmull-Rom through every point (no cusps or self-loops on sharp
//               corners); an open curve runs from the first point to the last.
//   Bezier      cubic Bezier pieces: anchor, handle, handle, anchor, handle, handle, anchor, ...
//               (3n + 1 points open, 3n closed: the last piece returns to the first anchor).
//
// Cost: build() is O(length / spacing) and allocates the table (about 40 bytes a sample; a 4 km
// track at the default 0.5 m spacing is about 8,000 samples). Lookups by distance are a binary
// search plus one cubic evaluation and never allocate. Not thread-safe for concurrent build().

#include <cstddef>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace sb {

enum class SplineMode { CatmullRom, Bezier };

class Spline {
 public:
  // Builds the curve and its table; `spacing` is the longest table step (units of the points).
  // Returns "" on success, else what is wrong with the points (the curve is then empty, unless
  // the message says which surplus points were left out).
  std::string build(const std::vector<glm::vec3>& points, SplineMode mode, bool closed,
                    float spacing);

  // No usable curve (fewer than two distinct points, or never built).
  bool empty() const { return pieces_.empty(); }
  bool closed() const { return closed_; }
  // Arc length, in units of the points.
  double length() const { return samples_.empty() ? 0.0 : samples_.back().s; }
  size_t sampleCount() const { return samples_.size(); }

  // Position at distance `d` along the curve: clamped to 0..length on an open curve, wrapped on a
  // closed one. An empty curve answers the origin. `cursor` (optional, any start value) remembers
  // the table step of the last lookup: a caller that moves along the curve a little each frame
  // then skips the binary search.
  glm::vec3 positionAt(double d, size_t* cursor = nullptr) const;
  // Unit direction of travel at distance `d` (+Z for an empty curve).
  glm::vec3 tangentAt(double d) const;
  // Position and unit tangent together (one search).
  void frameAt(double d, glm::vec3& position, glm::vec3& tangent, size_t* cursor = nullptr) const;

  // Distance along the curve of the point nearest to `p` (0 for an empty curve). O(samples).
  double nearestDistance(glm::vec3 p) const;
  // The same, searching only `window` either side of distance `hint`: O(log n + window/spacing),
  // for per-frame queries that know roughly where they are.
  double nearestDistance(glm::vec3 p, double hint, double window) const;

 private:
  // One cubic piece: P(t) = a t^3 + b t^2 + c t + d for t in 0..1.
  struct Piece {
    glm::vec3 a, b, c, d;
  };
  // A table entry: distance from the start, curve parameter u (piece index + t), position, and
  // du/ds at both ends of the step that starts here (k0, k1), so that u(s) inside a step is a
  // cubic Hermite curve instead of a straight line: steps stay uniform where the parameter's
  // speed changes quickly (short Bezier handles, uneven Catmull-Rom spacing).
  struct Sample {
    double s;
    double u;
    glm::vec3 p;
    double k0 = 0.0, k1 = 0.0;
  };

  double wrap(double d) const;
  // Curve parameter at distance `d` (already wrapped/clamped).
  double paramAt(double d, size_t* cursor) const;
  glm::vec3 eval(double u) const;
  glm::vec3 derivative(double u) const;
  void buildCatmullRom(const std::vector<glm::vec3>& pts, bool closed);
  void buildBezier(const std::vector<glm::vec3>& pts, bool closed);
  void sample(float spacing);
  double nearestIn(glm::vec3 p, size_t first, size_t last) const;

  std::vector<Piece> pieces_;
  std::vector<Sample> samples_;
  bool closed_ = false;
};

}  // namespace sb
