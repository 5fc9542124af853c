// How a completed run is rated: the stars its figures earn.

#include <gtest/gtest.h>

#include "state/level_outcome.h"

namespace {

using game::outcome::RunFigures;
using game::outcome::starsFor;

TEST(ResultStars, FiguresEarnOneToThreeStars) {
  struct Case {
    const char* name;
    RunFigures run;
    int32_t stars;
  };
  // Read the rows in pairs to see what moves a rating: {27, 0, 0, 0} earns two stars and {27, 0,
  // 1, 1} earns three, so the last two figures alone can add one. {18, 10, 0, 0} earns three but
  // {19, 11, 0, 0} only two.
  const Case cases[] = {
      {"soft stop, limits kept, a crossing waited", {16, 4, 1, 1}, 3},
      {"soft stop, limits kept, no crossing", {18, 10, 0, 0}, 3},
      {"firm stop, limits kept, no crossing", {27, 0, 0, 0}, 2},
      {"firm stop, limits kept, a crossing waited", {27, 0, 1, 1}, 3},
      {"hard stop, long over the limits", {36, 51, 1, 1}, 1},
      {"hard stop, a while over the limits", {30, 50, 0, 0}, 1},
      {"soft stop, long over the limits", {10, 80, 0, 0}, 2},
      {"just over the gentle stops", {19, 11, 0, 0}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(starsFor(c.run), c.stars) << c.name;
}

}  // namespace
