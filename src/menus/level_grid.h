#pragma once
// The unlock walk both level grids share: open the first min(U, 10) level objects, U being the
// grid's unlock counter read afresh at each step.

#include <string_view>
#include <vector>

#include "platform/core/object_ref.h"
#include "state/rules.h"

namespace sb {
class Object;
class Store;
}  // namespace sb

namespace game {

inline constexpr int kLevelsPerMode = rules::kLevelsPerMode;

// Opens levels[i] for i < min(U, 10) (and within `levels`): enables the Button on the level
// object and deactivates its lock marker, child `lockChild`. U < 1 opens nothing.
void openLevels(const sb::Store& store, std::string_view unlockKey,
                const std::vector<sb::Ref<sb::Object>>& levels, size_t lockChild);

}  // namespace game
