// Fuzz target: an answer of the remote configuration, through parseRemoteConfig (what every
// fetch worker runs on the bytes it received). It is accepted, or refused with a reason and
// nothing taken from it.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/services/url_remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::map<std::string, bool, std::less<>> bools;
  const std::string error = sb::parseRemoteConfig(body, &bools);
  if (!error.empty() && !bools.empty()) {
    std::fprintf(stderr, "a refused configuration still set %zu switches\n", bools.size());
    std::abort();
  }
  return 0;
}
