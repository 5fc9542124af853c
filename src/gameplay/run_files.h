#pragma once
// Where a save keeps the journals of its level runs: replays/last-<run>.sbj (the last run of each
// level) and replays/best-<run>.sbj (the best completed one) with its ghost's trail beside it,
// replays/best-<run>.ghost. A run is named by its mode and level: "city-3", "forest-10".

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

std::string runName(bool city, int32_t level);
std::string replaysFolder(const std::string& saveDir);
std::string lastRunFile(const std::string& saveDir, std::string_view run);
std::string bestRunFile(const std::string& saveDir, std::string_view run);
std::string bestTrailFile(const std::string& saveDir, std::string_view run);

}  // namespace game
