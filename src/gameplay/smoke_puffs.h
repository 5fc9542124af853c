#pragma once
// SmokePuffs: a steam engine's smoke, on an object at the chimney's top whose children are the
// puffs. Each puff in turn leaves the chimney, rises and swells, trails behind by as far as the
// engine has run since it left (up to `maxTrail`), and shrinks away at the end of its `life`;
// the next leaves life / count seconds after it. Everything follows game time and the object's
// own motion, so the same drive shows the same smoke, and it stands still while the game is
// paused. Writes only the puffs' local positions and scales: no allocation. Main thread only.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace game {

class SmokePuffs : public sb::Component {
 public:
  static constexpr const char* kTypeName = "SmokePuffs";
  static void describe(sb::TypeBuilder<SmokePuffs>& t);

  float life = 2.4f;       // seconds from the chimney until a puff is gone
  float rise = 5.0f;       // metres a puff climbs over its life
  float startSize = 0.8f;  // a puff's diameter as it leaves the chimney, metres
  float endSize = 3.4f;    // ... and as it would be at the end of its life
  float maxTrail = 30.0f;  // the furthest a puff falls behind the chimney, metres

  // Where puff `i` of `count` is (in this object's space) and how large, `seconds` into the smoke
  // of an engine running at `speed`.
  glm::vec3 puffPosition(int i, int count, double seconds, float speed) const;
  float puffSize(int i, int count, double seconds) const;

  void update() override;

 private:
  float age(int i, int count, double seconds) const;

  double seconds_ = 0.0;  // game time since the smoke began
  float speed_ = 0.0f;    // how fast the chimney moves, smoothed over a few frames
  glm::vec3 last_{0.0f};
  bool started_ = false;
};

}  // namespace game
