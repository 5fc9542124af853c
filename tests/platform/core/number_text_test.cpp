// The short-decimal reader that the game's strtod goes through first: what it reads must be the
// C library's double to the bit and end where the C library ends; anything else it leaves alone.

#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

// The C library's own strtod: the game links strtod through the short reader (--wrap=strtod),
// so std::strtod here would compare the reader with itself.
extern "C" double __real_strtod(const char* text, char** end);

namespace {

uint64_t bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Checks one text against strtod; returns whether the short reader took it.
bool matchesStrtod(const std::string& text) {
  double fast = 0;
  const char* fastEnd = nullptr;
  if (!sb::readShortDecimal(text.c_str(), fast, fastEnd)) return false;
  char* end = nullptr;
  const double slow = __real_strtod(text.c_str(), &end);
  EXPECT_EQ(bitsOf(fast), bitsOf(slow)) << text << " read " << fast << ", strtod " << slow;
  EXPECT_EQ(fastEnd - text.c_str(), end - text.c_str()) << text;
  return true;
}

}  // namespace

TEST(ShortDecimal, ReadsWhatTheFilesHoldAndLeavesTheRestToStrtod) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {"0", true},
      {"-0", true},  // negative zero, as strtod
      {"12", true},
      {"-12.375", true},
      {"0.1", true},
      {"0.000123", true},
      {"3e-4", true},
      {"2.5E+3", true},
      {"1e22", true},
      {"1e-22", true},
      {"999999999999999", true},    // 15 digits
      {"4.5,", true},               // ends before the comma
      {"1e", true},                 // "1", the 'e' not taken, as strtod
      {"1e+", true},                // the same
      {"7.25ex", true},             // the same
      {"1e23", false},              // beyond the exact powers of ten
      {"1e-23", false},             //
      {"9007199254740993", false},  // more digits than a double holds exactly
      {"0.30000001192092896", false},
      {"1e400", false},  // out of range: strtod's ERANGE
      {"", false},
      {" 1", false},
      {"+1", false},
      {".5", false},
      {"1.", false},
      {"0x10", false},
      {"inf", false},
      {"nan", false},
      {"-", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesStrtod(c.text), c.taken) << c.text;
}

// Random decimals of every length and exponent the reader takes: each one strtod's double.
TEST(ShortDecimal, EveryTakenDecimalIsStrtodsDouble) {
  std::mt19937_64 random(20261224);
  std::uniform_int_distribution<int> wholeDigits(1, 16), fractionDigits(0, 10), exponent(-30, 30);
  std::uniform_int_distribution<int> digit(0, 9), coin(0, 1);
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = coin(random) ? "-" : "";
    for (int d = wholeDigits(random); d > 0; --d) text += static_cast<char>('0' + digit(random));
    if (const int f = fractionDigits(random); f > 0) {
      text += '.';
      for (int d = f; d > 0; --d) text += static_cast<char>('0' + digit(random));
    }
    if (coin(random)) text += "e" + std::to_string(exponent(random));
    taken += matchesStrtod(text);
  }
  EXPECT_GT(taken, 5000);  // most of them: the cases above are not all declined
}

// Whatever the reader leaves to strtod still reads as the C library reads it (the game's strtod
// is this reader with the C library's behind it).
TEST(ShortDecimal, StrtodStillReadsWhatTheReaderLeaves) {
  errno = 0;
  char* end = nullptr;
  const char* far = "1e400";
  EXPECT_TRUE(std::isinf(std::strtod(far, &end)));
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(end, far + 5);
  const char* hex = " 0x1p4";
  EXPECT_EQ(std::strtod(hex, &end), 16.0);
  EXPECT_EQ(end, hex + 6);
  EXPECT_EQ(std::strtod("0.30000001192092896", nullptr), 0.30000001192092896);
}
