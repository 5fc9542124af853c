#include "platform/core/number_text.h"

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <iterator>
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

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly (5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = static_cast<int>(std::size(kExactPowersOfTen)) - 1;
constexpr uint64_t kExactIntegers = uint64_t{1} << DBL_MANT_DIG;  // every integer below is exact

// Reads a run of digits into `digits` (stopping once it could no longer be exact) and counts them.
const char* readDigits(const char* p, uint64_t& digits, int& count, bool& tooMany) {
  for (; isDigit(*p); ++p, ++count) {
    if (digits >= kExactIntegers / 10) {
      tooMany = true;
    } else {
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
  }
  return p;
}

}  // namespace

bool readShortDecimal(const char* text, double& value, const char*& end) {
  static_assert(FLT_EVAL_METHOD == 0, "one rounding needs doubles computed as doubles");
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (!isDigit(*p)) return false;  // blanks, '+', '.5', inf, nan: strtod's
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
  uint64_t digits = 0;
  int whole = 0, fraction = 0;
  bool tooMany = false;
  p = readDigits(p, digits, whole, tooMany);
  if (*p == '.') {
    if (!isDigit(p[1])) return false;  // "1." : strtod's
    p = readDigits(p + 1, digits, fraction, tooMany);
  }
  int exponent = 0;
  if ((*p == 'e' || *p == 'E') &&
      (isDigit(p[1]) || ((p[1] == '-' || p[1] == '+') && isDigit(p[2])))) {
    const bool negativeExponent = p[1] == '-';
    p += isDigit(p[1]) ? 1 : 2;
    for (; isDigit(*p); ++p) {
      if (exponent > 1000) return false;  // far out of any exact range
      exponent = exponent * 10 + (*p - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (tooMany) return false;
  const int power = exponent - fraction;
  if (power < -kLargestExactPower || power > kLargestExactPower) return false;
  // An exact integer times or over an exact power of ten: the one operation rounds once, to the
  // double nearest the decimal, as strtod does.
  double v = static_cast<double>(digits);
  v = power < 0 ? v / kExactPowersOfTen[-power] : v * kExactPowersOfTen[power];
  value = negative ? -v : v;
  end = p;
  return true;
}

}  // namespace sb
