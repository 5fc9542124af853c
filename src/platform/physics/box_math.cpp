/*
 * Compares boxes and rays by projecting them onto box axes, where a box reaches just its half
 * extents to either side of its centre. Rotations must be unit quaternions, or the axes taken from
 * them would stretch the distances.
 */
#include "platform/physics/box_math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace sb {

void OrientedBox::aabb(glm::vec3& min, glm::vec3& max) const {
  const glm::mat3 r = glm::mat3_cast(rotation);
  glm::vec3 extent(0.0f);
  // Column r[axis] is that box axis in world space, and its absolute values give its reach along
  // x, y and z. Half extents (2, 1, 1) turned 90 degrees about z give (1, 2, 1).
  for (int axis = 0; axis < 3; ++axis) extent += glm::abs(r[axis]) * halfExtents[axis];
  min = center - extent;
  max = center + extent;
}

bool boxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  // Ericson, Real-Time Collision Detection 4.4.1: b expressed in a's frame, then the three axes of
  // a, the three of b and their nine cross products. The epsilon keeps parallel edges from
  // producing a zero cross product that reads as separating.
  constexpr float kEpsilon = 1e-6f;
  const glm::mat3 ra = glm::mat3_cast(a.rotation);
  const glm::mat3 rb = glm::mat3_cast(b.rotation);
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(ra[i], rb[j]);
      absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
    }
  const glm::vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
  const glm::vec3& ea = a.halfExtents;
  const glm::vec3& eb = b.halfExtents;

  for (int i = 0; i < 3; ++i) {
    const float rb3 = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    // Strictly greater, so touching counts as overlap: half extents 0.5 with centres 1 apart do
    // not separate.
    if (std::fabs(t[i]) > ea[i] + rb3) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra3 = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra3 + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float radA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float radB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      // The cross-product axis is not normalised; its length scales both sides of the comparison
      // alike.
      const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) > radA + radB) return false;
    }
  }
  return true;
}

bool rayHitsBox(const OrientedBox& box, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                float& distance, glm::vec3& normal) {
  // Slabs in the box's own frame.
  const glm::quat inv = glm::conjugate(box.rotation);
  const glm::vec3 o = inv * (origin - box.center);
  const glm::vec3 dir = inv * direction;
  float enter = -INFINITY, exit = INFINITY;
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float e = box.halfExtents[axis];
    // Dividing by a direction this close to zero would be unstable, so the slab only decides by
    // where the origin lies.
    if (std::fabs(dir[axis]) < 1e-12f) {
      if (o[axis] < -e || o[axis] > e) return false;  // parallel and outside this slab
      continue;
    }
    float t0 = (-e - o[axis]) / dir[axis];
    float t1 = (e - o[axis]) / dir[axis];
    float sign = -1.0f;  // entering through the -e face
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    // The ray is inside the box only once it has entered every slab, so the latest entry gives the
    // distance and the face.
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
      enterSign = sign;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  // From 3 units before the centre with half extent 1, enter is 2; from the centre it is -1 and
  // there is no hit. The outputs are written only on a hit.
  if (enterAxis < 0 || enter < 0.0f || enter > maxDistance) return false;
  distance = enter;
  glm::vec3 local(0.0f);
  local[enterAxis] = enterSign;
  normal = box.rotation * local;
  return true;
}

}  // namespace sb
