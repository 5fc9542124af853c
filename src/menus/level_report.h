#pragma once
// Reports a completed level to the analytics service through GA_Manager::instance. Without a live
// GA_Manager (a result screen loaded without the main menu) the event cannot be sent: the log says
// so in its own words, never with the "Level: N" line of a sent report.

#include <cstdint>

namespace sb {
class World;
}  // namespace sb

namespace game {

void reportLevelComplete(sb::World& world, int32_t level);

}  // namespace game
