#pragma once
// Where each train starts on each city level: the engine's path-follower start and the front
// wagon's positioner, as fractions of the level's track path, from
// assets/levels/src/trains.json's cityStarts (the build writes them into state/game_rules.h).
// The levels were laid out with single-precision values, so each is the float nearest the
// designer's decimal, widened to double (the engine start 0.0473 of level 3 for trains 2 and 3 is
// the double nearest 0.0473).

#include <cstdint>
#include <optional>

namespace game {

struct StartPositions {
  double engine;      // PathFollower start position
  double frontWagon;  // PathPositioner position of wagon 0
};

// The start pair of city level 1..10 for train 0..3 (trains 0 and 1 share a pair, as do 2 and 3);
// nullopt for any other level or train.
std::optional<StartPositions> cityStartPositions(int32_t level, int32_t train);

}  // namespace game
