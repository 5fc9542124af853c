/*
 * Looks up the manager, emitter and follower once at start, then sets the emitter from them each
 * frame. Lacking the emitter or follower, it logs that once and update() does nothing; lacking the
 * manager, the dust stays off.
 */
#include "gameplay/brake_dust.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/render/particle_emitter.h"

namespace game {

void BrakeDust::start() {
  gm_ = world().findObjectOfType<GameManager>();
  dust_ = object().getComponent<sb::ParticleEmitter>();
  if (object().parent()) follower_ = object().parent()->getComponent<sb::PathFollower>();
  if (!dust_ || !follower_)
    world().log().write("BrakeDust on \"" + object().name() +
                        "\": needs a ParticleEmitter beside it and a PathFollower on its parent");
}

void BrakeDust::update() {
  if (!dust_ || !follower_) return;
  const float speed = follower_->followSpeed();
  const bool braking = gm_ && gm_->isBrakeDown && speed >= minSpeed;
  dust_->emitting = braking;
  // With the defaults, 10 m/s gives 40 * 10 / 20 = 20 particles a second. The 0.1 floor prevents
  // division by a zero fullSpeed.
  if (braking) dust_->rate = rate * std::clamp(speed / std::max(fullSpeed, 0.1f), 0.2f, 1.0f);
}

void BrakeDust::describe(sb::TypeBuilder<BrakeDust>& t) {
  t.field("minSpeed", &BrakeDust::minSpeed);
  t.field("fullSpeed", &BrakeDust::fullSpeed);
  t.field("rate", &BrakeDust::rate);
}

}  // namespace game
