#pragma once
// Reports a completed level to the analytics service through GA_Manager::instance. Without a live
// GA_Manager the event cannot be sent; the same line it would log ("Level: N") is written so that
// the completion still shows in the log.

#include <cstdint>

namespace sb {
class World;
}  // namespace sb

namespace game {

void reportLevelComplete(sb::World& world, int32_t level);

}  // namespace game
