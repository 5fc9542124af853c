// strtod as the game links it (--wrap=strtod): the short decimals of the game's files are read by
// readShortDecimal, the rest by the C library's own strtod. nlohmann's JSON reader calls strtod
// for every number of a scene file, and both C libraries take the long way for each, glibc with
// multi-precision arithmetic and musl (the browser build's) with software 128-bit floating
// point, which would make numbers the larger part of reading a level. The game never sets
// the C locale, so '.' is the decimal point for both readers.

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
