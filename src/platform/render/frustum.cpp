#include "platform/render/frustum.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace sb {

Frustum::Frustum(const glm::mat4& m) {
  const glm::mat4 t = glm::transpose(m);  // rows of m as columns
  planes_[0] = t[3] + t[0];
  planes_[1] = t[3] - t[0];
  planes_[2] = t[3] + t[1];
  planes_[3] = t[3] - t[1];
  planes_[4] = t[3] + t[2];
  planes_[5] = t[3] - t[2];
  for (glm::vec4& p : planes_) {
    float len = glm::length(glm::vec3(p));
    if (len > 0.0f) p /= len;
  }
}

bool Frustum::intersects(glm::vec3 min, glm::vec3 max) const {
  for (const glm::vec4& p : planes_) {
    // The corner furthest along the plane's normal.
    glm::vec3 far(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
    if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
  }
  return true;
}

void transformBounds(const glm::mat4& model, glm::vec3 min, glm::vec3 max, glm::vec3& outMin,
                     glm::vec3& outMax) {
  // Arvo's method: centre plus the absolute matrix times the half extent.
  const glm::vec3 centre = 0.5f * (min + max), half = 0.5f * (max - min);
  const glm::vec3 c(model * glm::vec4(centre, 1.0f));
  glm::vec3 e(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::fabs(model[j][i]) * half[j];
  outMin = c - e;
  outMax = c + e;
}

}  // namespace sb
