// The browser build's strtod (linked in with --wrap=strtod): the game's short decimals are read
// by readShortDecimal, the rest by musl's own strtod. Every caller gains, nlohmann's JSON reader
// above all, which calls strtod for every number of a scene file.

#include <cstdlib>

#include "platform/core/number_text.h"

extern "C" double __real_strtod(const char* text, char** end);

extern "C" double __wrap_strtod(const char* text, char** end) {
  double value = 0;
  const char* after = nullptr;
  if (!sb::readShortDecimal(text, value, after)) return __real_strtod(text, end);
  if (end) *end = const_cast<char*>(after);
  return value;
}
