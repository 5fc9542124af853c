#include "platform/render/render_module.h"

// Gathering a frame's particles: every live particle of the emitters in view, faded near the
// camera, the blended ones sorted far to near and the additive ones after them.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/object.h"
#include "platform/render/frustum.h"
#include "platform/render/particle_emitter.h"

namespace sb {

namespace {

// 1 from `start` metres on, 0 at `end` and nearer.
float nearFade(float distance, float start, float end) {
  if (start <= end) return distance > end ? 1.0f : 0.0f;
  return std::clamp((distance - end) / (start - end), 0.0f, 1.0f);
}

}  // namespace

void RenderModule::gatherParticles(const Frustum& frustum) {
  RenderFrame& f = frame_;
  const glm::vec3 eye = f.eye;
  for (const ParticleEmitter* e : emitters_) {
    if (!e->isActiveAndEnabled()) continue;
    for (size_t i = 0; i < e->count(); ++i) {
      const ParticleEmitter::Particle& p = e->particles()[i];
      const float size = e->sizeOf(p), r = 0.5f * size;
      if (!frustum.intersects(p.position - glm::vec3(r), p.position + glm::vec3(r))) continue;
      // From the eye to the sprite's nearest side: a large puff fades as its edge comes near.
      const float distance = std::max(glm::distance(eye, p.position) - r, 0.0f);
      const float alpha = e->alphaOf(p) * nearFade(distance, e->nearFadeStart, e->nearFadeEnd);
      if (alpha <= 0.004f) continue;
      ParticleSprite s;
      s.center = p.position;
      s.size = size;
      s.color = glm::vec4(e->color, alpha);
      s.spin = p.spin;
      s.floor = e->floor;
      s.additive = e->additive;
      f.particles.push_back(s);
    }
  }
  std::sort(f.particles.begin(), f.particles.end(),
            [eye](const ParticleSprite& a, const ParticleSprite& b) {
              if (a.additive != b.additive) return b.additive;
              const float da = glm::dot(a.center - eye, a.center - eye),
                          db = glm::dot(b.center - eye, b.center - eye);
              return da > db;
            });
}

}  // namespace sb
