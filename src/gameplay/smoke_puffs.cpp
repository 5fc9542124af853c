/*
 * Animates a fixed set of child objects as an endless loop of puffs. update() estimates the
 * chimney's speed from its change in position and adds up game time; each puff's position and size
 * then follow from its index, that time and the speed, with no state kept per puff.
 */
#include "gameplay/smoke_puffs.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game {

float SmokePuffs::age(int i, int count, double seconds) const {
  if (life <= 0.0f || count <= 0) return 0.0f;
  // Puffs are spread evenly over the cycle and the fraction wraps: with life 2.4, puff 1 of 4 at
  // 1.2 s has age 0.5 + 0.25 = 0.75.
  const double a = seconds / life + static_cast<double>(i) / count;
  return static_cast<float>(a - std::floor(a));
}

glm::vec3 SmokePuffs::puffPosition(int i, int count, double seconds, float speed) const {
  const float a = age(i, count, seconds);
  const float trail = std::min(std::max(speed, 0.0f) * a * life, maxTrail);
  // A slight sideways drift, as if in a breeze, different for each puff.
  const float side = 0.35f * a * std::sin(static_cast<float>(i) * 2.4f);
  return {side, rise * a, -trail};
}

float SmokePuffs::puffSize(int i, int count, double seconds) const {
  const float a = age(i, count, seconds);
  // The last factor stays near 1 until late, then reaches 0 at age 1, which hides the jump back to
  // the chimney.
  return (startSize + (endSize - startSize) * a) * (1.0f - a * a * a * a);
}

void SmokePuffs::update() {
  const float dt = world().deltaTime();
  const glm::vec3 at = transform().position();
  // The first frame has no earlier position, and a zero dt would divide by zero.
  if (started_ && dt > 0.0f) speed_ += (glm::distance(at, last_) / dt - speed_) * 0.2f;
  started_ = true;
  last_ = at;
  seconds_ += dt;
  const int count = static_cast<int>(transform().childCount());
  for (int i = 0; i < count; ++i) {
    sb::Transform* puff = transform().child(static_cast<size_t>(i));
    puff->setLocalPosition(puffPosition(i, count, seconds_, speed_));
    puff->setLocalScale(glm::vec3(puffSize(i, count, seconds_)));
  }
}

void SmokePuffs::describe(sb::TypeBuilder<SmokePuffs>& t) {
  t.field("life", &SmokePuffs::life);
  t.field("rise", &SmokePuffs::rise);
  t.field("startSize", &SmokePuffs::startSize);
  t.field("endSize", &SmokePuffs::endSize);
  t.field("maxTrail", &SmokePuffs::maxTrail);
}

}  // namespace game
