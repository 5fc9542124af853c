#pragma once
// What the tests and benchmarks share: where the game's assets are and the frame they step.

#include <string>

#include "platform/core/world.h"

namespace sbtest {

// The game's assets folder: $SB_ASSETS when set and not empty (ctest sets it), else the source
// tree's.
std::string assetsDir();

// One frame of the headless game, as the tests step it.
inline constexpr float kFrame = sb::World::kFrameStep;

}  // namespace sbtest
