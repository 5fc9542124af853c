/*
 * Simulates a pool of puffs whose live ones fill the front. Each update passes frame time and the
 * object's position to `step`, which ages and moves what is alive and then calls `emit` for what
 * the rate owes, so new particles first move on the following step. `emit` prepares the pool and
 * generator on its first call, and disabling empties the pool but keeps both.
 */
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/render_module.h"

namespace sb {

ParticleEmitter::~ParticleEmitter() {
  if (module_) module_->remove(*this);
}

void ParticleEmitter::prepare() {
  prepared_ = true;
  // Between 1 and 4096 slots, fixed from here on: later changes to `maxParticles` or `seed` have
  // no effect.
  pool_.assign(static_cast<size_t>(std::clamp(maxParticles, 1, 4096)), Particle{});
  // splitmix64 of the seed: nearby seeds start far apart.
  uint64_t z = static_cast<uint64_t>(static_cast<uint32_t>(seed)) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // The low bit is forced on because a xorshift state of zero would stay zero for good.
  state_ = (z ^ (z >> 31)) | 1u;
}

void ParticleEmitter::onEnable() {
  if (auto* m = world().module<RenderModule>()) m->add(*this);
  // Forgets the old position, so a move made while disabled is not taken for speed.
  placed_ = false;
  if (burst > 0) {
    last_ = transform().position();
    placed_ = true;
    emit(burst);
  }
}

void ParticleEmitter::onDisable() {
  if (module_) module_->remove(*this);
  count_ = 0;
  due_ = 0.0;
}

void ParticleEmitter::onDestroy() {
  if (module_) module_->remove(*this);
}

float ParticleEmitter::random() {
  // xorshift64*: the top 24 bits as a float in 0..1.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // 24 bits over 2^24 fit a float exactly, and the result stays below 1.
  return static_cast<float>((state_ * 0x2545F4914F6CDD1Dull) >> 40) / 16777216.0f;
}

void ParticleEmitter::emit(int32_t n) {
  if (!prepared_) prepare();
  const glm::vec3 at = transform().position();
  for (int32_t i = 0; i < n && count_ < pool_.size(); ++i) {
    Particle& p = pool_[count_++];
    // The square root spreads the pushes evenly over a disc instead of crowding its middle: a draw
    // of 0.25 gives half of `spread`.
    const float angle = random() * 6.2831853f, push = spread * std::sqrt(random());
    p.position = at;
    p.velocity =
        velocity_ * inherit + wind +
        glm::vec3(std::cos(angle) * push, rise * (0.8f + 0.4f * random()), std::sin(angle) * push);
    p.age = 0.0f;
    // The 0.05 s minimum keeps `life` above zero, since `sizeOf` and `alphaOf` divide by it.
    p.life = std::max(life, 0.05f) * (0.85f + 0.3f * random());
    p.spin = random() * 6.2831853f;
  }
}

float ParticleEmitter::sizeOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // Swells fast at first, then slower, as a puff spreads into the air.
  return startSize + (endSize - startSize) * std::sqrt(t);
}

float ParticleEmitter::alphaOf(const Particle& p) const {
  const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  // A `fadeIn` of zero skips the division and starts at full strength.
  const float in = fadeIn > 0.0f ? std::min(t / fadeIn, 1.0f) : 1.0f;
  const float out = 1.0f - t;
  return std::clamp(opacity, 0.0f, 1.0f) * in * out * out;
}

void ParticleEmitter::step(float dt, glm::vec3 at) {
  if (dt <= 0.0f) return;
  // Closes 30% of the gap each step: from rest to a steady 10 m/s it reads 3, then 5.1.
  if (placed_) velocity_ += ((at - last_) / dt - velocity_) * 0.3f;
  last_ = at;
  placed_ = true;
  // Age and move; the dead leave by swapping in the last one (the order only breaks ties in
  // the sort by distance that drawing does anyway).
  const float keep = std::exp(-std::max(drag, 0.0f) * dt);
  for (size_t i = 0; i < count_;) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // `i` stays put, as the particle swapped in has not been aged yet.
      p = pool_[--count_];
      continue;
    }
    p.velocity = wind + (p.velocity - wind) * keep - glm::vec3(0.0f, gravity * dt, 0.0f);
    p.position += p.velocity * dt;
    ++i;
  }
  if (!emitting || rate <= 0.0f) {
    due_ = 0.0;
    return;
  }
  due_ += static_cast<double>(rate) * dt;
  const auto n = static_cast<int32_t>(std::floor(due_));
  // Only the fraction carries over; particles that find the pool full are dropped, not owed.
  due_ -= n;
  emit(n);
}

void ParticleEmitter::update() {
  step(world().deltaTime(), transform().position());
}

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& t) {
  t.field("emitting", &ParticleEmitter::emitting);
  t.field("rate", &ParticleEmitter::rate);
  t.field("burst", &ParticleEmitter::burst);
  t.field("life", &ParticleEmitter::life);
  t.field("startSize", &ParticleEmitter::startSize);
  t.field("endSize", &ParticleEmitter::endSize);
  t.field("rise", &ParticleEmitter::rise);
  t.field("spread", &ParticleEmitter::spread);
  t.field("wind", &ParticleEmitter::wind);
  t.field("inherit", &ParticleEmitter::inherit);
  t.field("drag", &ParticleEmitter::drag);
  t.field("gravity", &ParticleEmitter::gravity);
  t.field("color", &ParticleEmitter::color);
  t.field("opacity", &ParticleEmitter::opacity);
  t.field("fadeIn", &ParticleEmitter::fadeIn);
  t.field("additive", &ParticleEmitter::additive);
  t.field("nearFadeStart", &ParticleEmitter::nearFadeStart);
  t.field("nearFadeEnd", &ParticleEmitter::nearFadeEnd);
  t.field("floor", &ParticleEmitter::floor);
  t.field("seed", &ParticleEmitter::seed);
  t.field("maxParticles", &ParticleEmitter::maxParticles);
}

}  // namespace sb
