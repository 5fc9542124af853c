#pragma once
// Decimal numbers read from text exactly as std::from_chars reads a double (no leading blanks,
// no '+', no hexadecimal), for every standard library the engine is built with: the browser
// build's has no floating-point from_chars.

#include <string_view>

namespace sb {

// True with the value when all of `text` is one number ("12", "-0.5", "1e3", "inf", "nan").
bool parseDouble(std::string_view text, double& value);

}  // namespace sb
