/*
 * Builds the names and paths of run files as plain strings and touches no disk. With "/s" as the
 * save folder, city level 3 gives the run "city-3" and the best journal
 * "/s/replays/best-city-3.sbj".
 */
#include "gameplay/run_files.h"

namespace game {

std::string runName(bool city, int32_t level) {
  return std::string(city ? "city-" : "forest-") + std::to_string(level);
}

std::string replaysFolder(const std::string& saveDir) {
  return saveDir + "/replays";
}

std::string lastRunFile(const std::string& saveDir, std::string_view run) {
  return replaysFolder(saveDir) + "/last-" + std::string(run) + ".sbj";
}

std::string bestRunFile(const std::string& saveDir, std::string_view run) {
  return replaysFolder(saveDir) + "/best-" + std::string(run) + ".sbj";
}

std::string bestTrailFile(const std::string& saveDir, std::string_view run) {
  return replaysFolder(saveDir) + "/best-" + std::string(run) + ".ghost";
}

}  // namespace game
