#pragma once
// The user and application attributes that the ad switch's fetch carries: the game sends none,
// so both records are empty.

#include "platform/services/remote_config.h"

namespace game {

struct userAttributes {
  // The attributes as the remote configuration service takes them (none).
  sb::ConfigAttributes toAttributes() const { return {}; }
};

struct appAttributes {
  sb::ConfigAttributes toAttributes() const { return {}; }
};

}  // namespace game
