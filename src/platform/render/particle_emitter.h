#pragma once
// ParticleEmitter: soft round particles that face the camera (smoke, steam, dust, sparks), let
// out at its object's position and simulated in world space.
//
// A particle leaves at `rate` a second while `emitting` (and `burst` at once each time the
// component is enabled: the smoke of a wreck), with the emitter's own velocity times `inherit`,
// `rise` metres a second upwards, a random sideways push of up to `spread` metres a second and
// the `wind`. It slows by `drag` (share of its speed lost a second), falls by `gravity`, grows
// from `startSize` to `endSize` metres across and thins from `opacity` to nothing over its
// `life` seconds (fading in over the first `fadeIn` share of it). `additive` draws it glowing
// (sparks), else alpha-blended over what is behind (smoke, dust).
//
// Near the camera a particle fades out: fully seen from `nearFadeStart` metres away, gone at
// `nearFadeEnd`, so smoke never stands as a wall before the eye. Below `floor` (world height)
// nothing is drawn and a particle thins as it comes within its own radius of it, so dust lying
// on the ground shows no hard edge.
//
// Determinism: everything follows game time and a generator seeded with `seed` when the
// first particle leaves, so the same drive shows the same smoke; it stands still while the game is
// paused. The particles live in storage of `maxParticles` made once, when the first one leaves:
// emitting, simulating and drawing allocate nothing after that. Main thread only.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace sb {

template <class T>
class TypeBuilder;
class RenderModule;

class ParticleEmitter : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleEmitter";
  static void describe(TypeBuilder<ParticleEmitter>& t);
  ~ParticleEmitter() override;

  bool emitting = true;
  float rate = 10.0f;  // particles a second while emitting
  int32_t burst = 0;   // particles let out at once whenever the component is enabled
  float life = 3.0f;   // seconds
  float startSize = 0.8f, endSize = 4.0f;  // diameter, metres
  float rise = 1.5f;                       // metres a second upwards at release
  float spread = 0.4f;                     // largest random sideways speed at release, m/s
  glm::vec3 wind{0.0f};                    // world metres a second
  float inherit = 0.0f;  // share of the emitter's own velocity a particle leaves with
  float drag = 0.5f;     // share of a particle's speed (over the wind) lost a second
  float gravity = 0.0f;  // metres a second squared, downwards
  glm::vec3 color{0.85f, 0.85f, 0.85f};
  float opacity = 0.5f;  // alpha at its thickest
  float fadeIn = 0.1f;   // share of the life over which it thickens
  bool additive = false;
  float nearFadeStart = 12.0f, nearFadeEnd = 4.0f;  // metres from the camera
  float floor = -1.0e9f;                            // world height nothing shows below
  int32_t seed = 1;
  int32_t maxParticles = 64;

  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;  // seconds
    float life = 1.0f;
    float spin = 0.0f;  // the quad's turn in the view, radians (breaks up the roundness)
    bool operator==(const Particle&) const = default;
  };

  // The live particles, in the order they were let out.
  const Particle* particles() const { return pool_.data(); }
  size_t count() const { return count_; }
  // Lets out `n` particles now (fewer when the storage is full).
  void emit(int32_t n);
  // Diameter and alpha (before the camera's fade) of `p` at its age.
  float sizeOf(const Particle& p) const;
  float alphaOf(const Particle& p) const;
  // Advances every particle and the emission by `dt` seconds with the emitter at `at`.
  void step(float dt, glm::vec3 at);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

 private:
  friend class RenderModule;
  // Makes the storage and seeds the generator, from the fields as they are then (the first
  // particle let out): a scene's values, or a test's.
  void prepare();
  float random();  // 0..1, from the seeded generator
  RenderModule* module_ = nullptr;
  std::vector<Particle> pool_;  // maxParticles long once prepared; the first count_ are live
  size_t count_ = 0;
  double due_ = 0.0;  // particles owed to the rate since the last one left
  uint64_t state_ = 0;
  glm::vec3 last_{0.0f};
  glm::vec3 velocity_{0.0f};  // the emitter's own, smoothed over a few frames
  bool placed_ = false;
  bool prepared_ = false;
};

}  // namespace sb
