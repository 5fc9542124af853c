#include "platform/core/number_text.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace sb {

bool parseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  // What strtod takes and from_chars does not: leading blanks, a plus sign, "0x" numbers.
  const char first = text.front();
  if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\f' ||
      first == '\v' || first == '+')
    return false;
  if (text.find_first_of("xX") != std::string_view::npos) return false;
  const std::string copy(text);  // strtod needs the terminating zero
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;  // as from_chars
  value = v;
  return true;
}

}  // namespace sb
