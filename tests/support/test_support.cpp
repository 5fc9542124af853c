/*
 * Locates the assets through the environment or a built-in source path.
 */
#include "test_support.h"

#include <cstdlib>

namespace sbtest {

// Nothing is cached: each call reads the environment again.
std::string assetsDir() {
  const char* env = std::getenv("SB_ASSETS");
  return env && *env ? env : std::string(SB_SOURCE_DIR) + "/assets";
}

}  // namespace sbtest
