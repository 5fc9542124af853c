#pragma once
// Decimal numbers read from text exactly as std::from_chars reads a double (no leading blanks,
// no '+', no hexadecimal), for every standard library the engine is built with: the browser
// build's has no floating-point from_chars.

#include <string_view>

namespace sb {

// True with the value when all of `text` is one number ("12", "-0.5", "1e3", "inf", "nan").
bool parseDouble(std::string_view text, double& value);

// The short decimals of the game's files ("-12.375", "0.25", "3e-4": at most 15 significant
// digits, a power of ten within 1e22) read with one rounded multiply or divide, which is exactly
// what strtod gives for them. True with `end` after the number; false, nothing read, for
// everything else (blanks, "+", ".5", hexadecimal, inf, nan, long or far numbers), which is left
// to strtod. The game's strtod goes through this first (short_decimal_strtod.cpp says why).
bool readShortDecimal(const char* text, double& value, const char*& end);

}  // namespace sb
