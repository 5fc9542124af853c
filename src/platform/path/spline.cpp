/*
 * Turns control points into cubic pieces, then into a table that maps distance along the curve to
 * the curve parameter u, whose whole part picks the piece and whose remainder is t. build fills
 * the pieces before sampling them, because the table is made by evaluating the pieces. A lookup by
 * distance wraps or clamps it, finds its table step, interpolates u there and evaluates the cubic.
 * Nearest-point searches run over the stored sample positions instead and answer with a distance.
 */
#include "platform/path/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace sb {

namespace {

constexpr float kSamePoint = 1e-6f;          // closer control points count as one
constexpr double kMaxSamples = 2'000'000.0;  // a table never grows beyond this
constexpr float kDefaultSpacing = 0.5f;

// Arc length of one piece between t0 and t1: 3-point Gauss-Legendre on |P'(t)|. The table steps
// are short, so this is exact to well below a millimetre on any track curve.
template <class Deriv>
double arcLength(const Deriv& deriv, double t0, double t1) {
  // The weights add up to 2, so a constant speed of 4 from t 0 to 0.5 gives 0.25 * 2 * 4 = 2.
  static constexpr double kNode = 0.7745966692414834;  // sqrt(3/5)
  const double mid = 0.5 * (t0 + t1);
  const double half = 0.5 * (t1 - t0);
  const double l0 = glm::length(deriv(mid - half * kNode));
  const double l1 = glm::length(deriv(mid));
  const double l2 = glm::length(deriv(mid + half * kNode));
  return half * (5.0 / 9.0 * l0 + 8.0 / 9.0 * l1 + 5.0 / 9.0 * l2);
}

}  // namespace

std::string Spline::build(const std::vector<glm::vec3>& points, SplineMode mode, bool closed,
                          float spacing) {
  // The old curve goes first, so an early return with an error leaves an empty, open curve of
  // length 0.
  pieces_.clear();
  samples_.clear();
  closed_ = false;
  std::string problem;

  if (mode == SplineMode::CatmullRom) {
    std::vector<glm::vec3> pts;
    pts.reserve(points.size());
    // Each point is compared with the last one kept, so only neighbouring repeats go: A, A, B, A
    // becomes A, B, A.
    for (const glm::vec3& p : points)
      if (pts.empty() || glm::distance(pts.back(), p) > kSamePoint) pts.push_back(p);
    // A closed curve returns to its first point by itself, so a repeated first point at the end
    // would add a piece of no length. A, B, A marked closed shrinks to A, B here and is then built
    // open.
    if (closed && pts.size() > 1 && glm::distance(pts.front(), pts.back()) <= kSamePoint)
      pts.pop_back();
    if (pts.size() < 2)
      return "needs at least 2 distinct points, has " + std::to_string(pts.size());
    if (closed && pts.size() < 3) {
      problem = "a closed path needs at least 3 distinct points; built open";
      closed = false;
    }
    buildCatmullRom(pts, closed);
  } else {
    const size_t n = points.size();
    // Surplus points are cut from the end. Nine open points give (9 - 1) % 3 = 2 extra, so seven
    // are used for two pieces; eight closed points also leave 2 extra, and six are used. Zero is
    // handled apart because n - 1 is unsigned and would wrap round.
    const size_t extra = closed ? n % 3 : (n == 0 ? 0 : (n - 1) % 3);
    const size_t used = n - extra;
    if ((closed && used < 3) || (!closed && used < 4))
      return std::string("bezier needs ") + (closed ? "3n" : "3n + 1") +
             " points (anchor, handle, handle, ...), has " + std::to_string(n);
    if (extra != 0)
      problem = "bezier needs " + std::string(closed ? "3n" : "3n + 1") + " points; the last " +
                std::to_string(extra) + " of " + std::to_string(n) + " were left out";
    buildBezier(std::vector<glm::vec3>(points.begin(), points.begin() + used), closed);
    // Must return before sample(), since eval() needs at least one piece to index.
    if (pieces_.empty()) return "every bezier piece has zero length";
  }
  closed_ = closed;
  sample(spacing);
  return problem;
}

void Spline::buildCatmullRom(const std::vector<glm::vec3>& pts, bool closed) {
  const size_t n = pts.size();
  // Supplies the neighbours that a piece needs beyond its own two ends. On a closed curve of five
  // points, at(-1) is point 4 and at(5) is point 0.
  auto at = [&](long i) -> glm::vec3 {
    if (closed) return pts[static_cast<size_t>((i % static_cast<long>(n) + n) % n)];
    if (i < 0) return 2.0f * pts[0] - pts[1];  // mirrored phantom ends: straight run-out
    if (i >= static_cast<long>(n)) return 2.0f * pts[n - 1] - pts[n - 2];
    return pts[static_cast<size_t>(i)];
  };
  // A closed curve has one piece more than an open one through the same points, running from the
  // last point back to the first.
  const size_t count = closed ? n : n - 1;
  pieces_.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const long i = static_cast<long>(k);
    const glm::vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Centripetal knot spacing (alpha = 0.5), then the Hermite tangents of that parametrisation
    // rescaled to t in 0..1.
    const float d0 = std::max(std::sqrt(glm::distance(p0, p1)), 1e-4f);
    const float d1 = std::max(std::sqrt(glm::distance(p1, p2)), 1e-4f);
    const float d2 = std::max(std::sqrt(glm::distance(p2, p3)), 1e-4f);
    // On evenly spaced points in a line the tangent equals the chord: for 0, 4, 8 both roots are
    // 2, and m1 = 2 * (4/2 - 8/4 + 4/2) = 4.
    const glm::vec3 m1 = d1 * ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1);
    const glm::vec3 m2 = d1 * ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2);
    // Coefficients in the order a, b, c, d. At t = 0 the piece gives p1 and at t = 1 the four add
    // up to p2, so neighbouring pieces meet at the control points.
    pieces_.push_back(
        {2.0f * p1 - 2.0f * p2 + m1 + m2, -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2, m1, p1});
  }
}

void Spline::buildBezier(const std::vector<glm::vec3>& pts, bool closed) {
  const size_t count = closed ? pts.size() / 3 : (pts.size() - 1) / 3;
  pieces_.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const glm::vec3 b0 = pts[3 * k], b1 = pts[3 * k + 1], b2 = pts[3 * k + 2];
    // The modulo matters only on a closed curve: with six points the second piece asks for index 6
    // and gets anchor 0. With seven open points index 6 is the last anchor itself.
    const glm::vec3 b3 = pts[(3 * k + 3) % pts.size()];
    if (glm::distance(b0, b1) + glm::distance(b1, b2) + glm::distance(b2, b3) <= kSamePoint)
      continue;  // a piece that goes nowhere adds nothing but a zero-length table step
    pieces_.push_back(
        {-b0 + 3.0f * b1 - 3.0f * b2 + b3, 3.0f * (b0 - 2.0f * b1 + b2), 3.0f * (b1 - b0), b0});
  }
}

void Spline::sample(float spacing) {
  // Written as a negated test so that NaN also falls back to the default.
  if (!(spacing > 0.0f)) spacing = kDefaultSpacing;
  // Rough piece lengths first, so that a very long curve cannot make the table unbounded.
  std::vector<double> rough(pieces_.size());
  double total = 0.0;
  for (size_t k = 0; k < pieces_.size(); ++k) {
    glm::vec3 prev = eval(static_cast<double>(k));
    for (int j = 1; j <= 16; ++j) {
      const glm::vec3 p = eval(static_cast<double>(k) + j / 16.0);
      rough[k] += glm::distance(prev, p);
      prev = p;
    }
    total += rough[k];
  }
  // Widens the step on very long curves: a total of 4,000,000 at spacing 0.5 gives a step of 2.
  const double step = std::max(static_cast<double>(spacing), total / kMaxSamples);

  // Rounding up and the minimum of two steps add at most two samples per piece, and the start adds
  // one, so the table does not reallocate while it fills.
  samples_.reserve(static_cast<size_t>(total / step) + 2 * pieces_.size() + 1);
  samples_.push_back({0.0, 0.0, eval(0.0)});
  double s = 0.0;
  for (size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& pc = pieces_[k];
    // Bound to this piece because derivative() at a whole u would pick the next piece, whose
    // parameter speed may differ.
    auto deriv = [&pc](double t) {
      const float f = static_cast<float>(t);
      return (3.0f * f) * f * pc.a + (2.0f * f) * pc.b + pc.c;
    };
    // A rough length of 10.2 at step 0.5 gives 21 equal steps in t; they need not be equal in
    // length.
    const int steps = std::max(2, static_cast<int>(std::ceil(rough[k] / step)));
    for (int j = 0; j < steps; ++j) {
      const double t0 = static_cast<double>(j) / steps, t1 = static_cast<double>(j + 1) / steps;
      const double ds = arcLength(deriv, t0, t1);
      // du/ds at both ends, from this piece's own derivative (pieces meet with equal directions
      // but not equal parameter speeds). A stalled end (a handle on its anchor) falls back to
      // the step's mean slope.
      const double mean = ds > 0.0 ? (t1 - t0) / ds : 0.0;
      const double v0 = glm::length(deriv(t0)), v1 = glm::length(deriv(t1));
      // The slopes of a step are stored in the entry where it starts, so they are written before
      // the next entry is pushed. The final entry starts no step and keeps zeros.
      Sample& from = samples_.back();
      from.k0 = v0 > 1e-6 ? 1.0 / v0 : mean;
      from.k1 = v1 > 1e-6 ? 1.0 / v1 : mean;
      s += ds;
      const double u = static_cast<double>(k) + t1;
      samples_.push_back({s, u, eval(u)});
    }
  }
}

glm::vec3 Spline::eval(double u) const {
  const size_t last = pieces_.size() - 1;
  // u equal to the piece count is the end of the curve. With three pieces, u = 3 is held to piece
  // 2, which gives t = 1 instead of an index past the end. The curve must not be empty, or size()
  // - 1 wraps round.
  const size_t k = std::min(static_cast<size_t>(std::max(u, 0.0)), last);
  const float t = static_cast<float>(u - static_cast<double>(k));
  const Piece& p = pieces_[k];
  return ((p.a * t + p.b) * t + p.c) * t + p.d;
}

glm::vec3 Spline::derivative(double u) const {
  const size_t last = pieces_.size() - 1;
  const size_t k = std::min(static_cast<size_t>(std::max(u, 0.0)), last);
  const float t = static_cast<float>(u - static_cast<double>(k));
  const Piece& p = pieces_[k];
  return (3.0f * t * p.a + 2.0f * p.b) * t + p.c;
}

double Spline::wrap(double d) const {
  const double len = length();
  if (!(d == d)) return 0.0;  // NaN
  if (closed_ && len > 0.0) {
    // fmod keeps the sign of d, so on a length of 10 a distance of -1 stays -1 and then becomes 9,
    // while 23 becomes 3.
    d = std::fmod(d, len);
    return d < 0.0 ? d + len : d;
  }
  return std::clamp(d, 0.0, len);
}

double Spline::paramAt(double d, size_t* cursor) const {
  // Needs at least two samples, which sample() ensures for any curve with pieces.
  const size_t last = samples_.size() - 2;  // index of the last table step
  // A step owns its start but not its end, except the last one, which also takes d equal to the
  // full length.
  auto within = [&](size_t i) {
    return i <= last && samples_[i].s <= d && (d < samples_[i + 1].s || i == last);
  };
  size_t i = 0;
  // Tries the remembered step, then the one after it, before searching. The cursor is checked
  // against the table, so a value left from an earlier build only costs a search.
  if (cursor && within(*cursor)) {
    i = *cursor;
  } else if (cursor && within(*cursor + 1)) {
    i = *cursor + 1;
  } else {
    // Finds the first sample beyond d; the step that holds d starts one entry earlier. At the full
    // length there is no such sample, so the index is held to the last step.
    auto it = std::upper_bound(samples_.begin(), samples_.end(), d,
                               [](double v, const Sample& s) { return v < s.s; });
    i = it == samples_.begin() ? 0 : static_cast<size_t>(it - samples_.begin()) - 1;
    i = std::min(i, last);
  }
  if (cursor) *cursor = i;
  const Sample& a = samples_[i];
  const Sample& b = samples_[i + 1];
  const double h = b.s - a.s;
  if (h <= 0.0) return a.u;
  const double x = std::clamp((d - a.s) / h, 0.0, 1.0);
  const double x2 = x * x, x3 = x2 * x;
  // Cubic Hermite blend of u at both ends with the slopes scaled by the step length h. For u from
  // 0 to 0.5 over h = 5 with both slopes 0.1, the middle gives 0.25.
  const double u = (2 * x3 - 3 * x2 + 1) * a.u + (x3 - 2 * x2 + x) * h * a.k0 +
                   (-2 * x3 + 3 * x2) * b.u + (x3 - x2) * h * a.k1;
  // Steep end slopes can push the cubic outside the step, so u is held between its ends.
  return std::clamp(u, a.u, b.u);
}

glm::vec3 Spline::positionAt(double d, size_t* cursor) const {
  if (empty()) return glm::vec3(0.0f);
  return eval(paramAt(wrap(d), cursor));
}

glm::vec3 Spline::tangentAt(double d) const {
  glm::vec3 p, t;
  frameAt(d, p, t);
  return t;
}

void Spline::frameAt(double d, glm::vec3& position, glm::vec3& tangent, size_t* cursor) const {
  if (empty()) {
    position = glm::vec3(0.0f);
    tangent = glm::vec3(0.0f, 0.0f, 1.0f);
    return;
  }
  const double u = paramAt(wrap(d), cursor);
  position = eval(u);
  glm::vec3 dir = derivative(u);
  float len = glm::length(dir);
  if (len < 1e-6f) {
    // A Bezier handle on its anchor stalls the parameter there: look a little either side.
    dir = eval(std::min(u + 1e-3, static_cast<double>(pieces_.size()))) -
          eval(std::max(u - 1e-3, 0.0));
    len = glm::length(dir);
  }
  // If even the nearby points coincide, +Z stands in, which avoids a division by zero.
  tangent = len > 0.0f ? dir / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// Searches samples first to last, both included, and returns a distance along the curve. Squared
// lengths are enough for comparing and save a square root.
double Spline::nearestIn(glm::vec3 p, size_t first, size_t last) const {
  size_t best = first;
  float bestD2 = std::numeric_limits<float>::max();
  for (size_t i = first; i <= last; ++i) {
    const glm::vec3 v = samples_[i].p - p;
    const float d2 = glm::dot(v, v);
    if (d2 < bestD2) {
      bestD2 = d2;
      best = i;
    }
  }
  // Refine on the table steps either side of the nearest sample, projecting onto each chord.
  double bestS = samples_[best].s;
  // At the first or last sample only one neighbouring step exists, and the bounds skip the other.
  for (size_t i = best > 0 ? best - 1 : 0; i < best + 1 && i + 1 < samples_.size(); ++i) {
    const glm::vec3 a = samples_[i].p, ab = samples_[i + 1].p - a;
    const float ab2 = glm::dot(ab, ab);
    const float t = ab2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / ab2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 v = a + t * ab - p;
    const float d2 = glm::dot(v, v);
    if (d2 < bestD2) {
      bestD2 = d2;
      bestS = samples_[i].s + t * (samples_[i + 1].s - samples_[i].s);
    }
  }
  return bestS;
}

double Spline::nearestDistance(glm::vec3 p) const {
  if (empty()) return 0.0;
  return nearestIn(p, 0, samples_.size() - 1);
}

double Spline::nearestDistance(glm::vec3 p, double hint, double window) const {
  if (empty()) return 0.0;
  const double len = length();
  // A negative or NaN window, or one that covers the whole curve, becomes a full search.
  if (!(window >= 0.0) || 2.0 * window >= len) return nearestDistance(p);
  auto indexAt = [&](double d) {
    auto it = std::lower_bound(samples_.begin(), samples_.end(), d,
                               [](const Sample& s, double v) { return s.s < v; });
    return std::min(static_cast<size_t>(it - samples_.begin()), samples_.size() - 1);
  };
  auto distanceTo = [&](double s) { return glm::distance(positionAt(s), p); };
  hint = wrap(hint);
  double lo = hint - window, hi = hint + window;
  if (!closed_) {
    lo = std::max(lo, 0.0);
    hi = std::min(hi, len);
    // indexAt gives the first sample at or after lo, so one entry is stepped back to include the
    // step that lo falls in.
    return nearestIn(p, indexAt(lo) > 0 ? indexAt(lo) - 1 : 0, indexAt(hi));
  }
  // A closed curve: the window may run over the seam, so search both sides of it.
  double best = nearestIn(p, indexAt(std::max(lo, 0.0)), indexAt(std::min(hi, len)));
  // With length 100, hint 5 and window 10, lo is -5, so the samples from 95 to the end are
  // searched too. nearestIn returns only a distance along the curve, so the candidates are
  // compared by their actual distance to p.
  if (lo < 0.0) {
    const double other = nearestIn(p, indexAt(lo + len), samples_.size() - 1);
    if (distanceTo(other) < distanceTo(best)) best = other;
  }
  if (hi > len) {
    const double other = nearestIn(p, 0, indexAt(hi - len));
    if (distanceTo(other) < distanceTo(best)) best = other;
  }
  return best;
}

}  // namespace sb
