#pragma once
// BrakeDust: dust thrown up from the wheels while the driver holds the brake at speed. On an
// object under the engine, beside the ParticleEmitter it turns on and off; the emitter lets out
// more the faster the engine runs (`rate` per second at `fullSpeed` m/s and above). Reads the
// brake from the scene's GameManager and the speed from the engine's own PathFollower; writes
// only its emitter, so the drive itself is the same with or without it.

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace sb {
class ParticleEmitter;
class PathFollower;
}  // namespace sb

namespace game {

class GameManager;

class BrakeDust : public sb::Component {
 public:
  static constexpr const char* kTypeName = "BrakeDust";
  static void describe(sb::TypeBuilder<BrakeDust>& t);

  float minSpeed = 6.0f;    // m/s below which a held brake throws no dust
  float fullSpeed = 20.0f;  // m/s at which it throws `rate`
  float rate = 40.0f;       // particles a second at full speed

  void start() override;
  void update() override;

 private:
  GameManager* gm_ = nullptr;
  sb::ParticleEmitter* dust_ = nullptr;
  sb::PathFollower* follower_ = nullptr;
};

}  // namespace game
