/*
 * Finds a start pair in a constant table with one row per level and one column per pair of trains.
 */
#include "gameplay/city_start_positions.h"

namespace game {

namespace {

// Widens a float literal: the level data were authored in single precision.
constexpr double f(float v) {
  return static_cast<double>(v);
}

struct LevelStarts {
  StartPositions light;  // trains 0 and 1
  StartPositions heavy;  // trains 2 and 3
};

// Row 0 is level 1. The one entry without f() is meant as a double; wrapping it would change its
// value slightly.
constexpr LevelStarts kCityStarts[10] = {
    {{f(0.2505f), f(0.126f)}, {f(0.255f), f(0.135f)}},
    {{f(0.07f), f(0.034f)}, {f(0.0763f), f(0.0365f)}},
    {{f(0.0463f), f(0.03976f)}, {0.0473, f(0.04024f)}},
    {{f(0.208f), f(0.104f)}, {f(0.223f), f(0.1115f)}},
    {{f(0.0972f), f(0.0485f)}, {f(0.104f), f(0.052f)}},
    {{f(0.00454f), f(0.00227f)}, {f(0.00485f), f(0.00243f)}},
    {{f(0.01073f), f(0.00536f)}, {f(0.0115f), f(0.00575f)}},
    {{f(0.00726f), f(0.00363f)}, {f(0.00777f), f(0.00389f)}},
    {{f(0.0122f), f(0.0061f)}, {f(0.013f), f(0.0065f)}},
    {{f(0.00726f), f(0.00363f)}, {f(0.00777f), f(0.00389f)}},
};

}  // namespace

std::optional<StartPositions> cityStartPositions(int32_t level, int32_t train) {
  // The range check must come before the indexing. Level 4 with train 2 reads row 3, heavy: 0.223
  // and 0.1115.
  if (level < 1 || level > 10 || train < 0 || train > 3) return std::nullopt;
  const LevelStarts& s = kCityStarts[level - 1];
  return train < 2 ? s.light : s.heavy;
}

}  // namespace game
