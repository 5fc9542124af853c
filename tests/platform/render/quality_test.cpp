// The automatic quality tier: from the frames' times it climbs from Low while they meet 60 a
// second, goes back and settles below a tier that missed, and steps a settled tier down only
// after a long run of slow windows.

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/quality.h"

namespace sb {
namespace {

constexpr double kFast = 12.0, kSlow = 30.0;

// Feeds `windows` windows of frames, each of one time, and answers the tier after each.
std::vector<QualityTier> feed(TierChooser& c, const std::vector<double>& windows) {
  std::vector<QualityTier> tiers;
  for (double ms : windows) {
    for (int i = 0; i < TierChooser::kWindow; ++i) c.addFrame(ms);
    tiers.push_back(c.tier());
  }
  return tiers;
}

TEST(TierChooser, ClimbsWhileFramesMeetTheBudgetAndSettlesBelowATierThatMissed) {
  using T = QualityTier;
  struct Case {
    const char* what;
    std::vector<double> windows;
    std::vector<QualityTier> tiers;
    bool settled;
  };
  const Case cases[] = {
      {"fast everywhere", {kFast, kFast, kFast}, {T::Medium, T::High, T::High}, true},
      {"Medium misses", {kFast, kSlow}, {T::Medium, T::Low}, true},
      {"High misses", {kFast, kFast, kSlow}, {T::Medium, T::High, T::Medium}, true},
      {"Low misses", {kSlow}, {T::Low}, true},
      {"still climbing", {kFast}, {T::Medium}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TierChooser c;
    c.reset(QualityTier::High, false);
    EXPECT_EQ(c.tier(), QualityTier::Low);
    EXPECT_EQ(feed(c, k.windows), k.tiers);
    EXPECT_EQ(c.settled(), k.settled);
  }
}

TEST(TierChooser, ASettledTierStepsDownOnlyAfterALongRunOfSlowWindows) {
  TierChooser c;
  c.reset(QualityTier::High, true);
  // Slow windows broken by a fast one do not add up.
  std::vector<double> stutter(TierChooser::kSlowToDrop - 1, kSlow);
  stutter.push_back(kFast);
  stutter.insert(stutter.end(), TierChooser::kSlowToDrop - 1, kSlow);
  feed(c, stutter);
  EXPECT_EQ(c.tier(), QualityTier::High);
  feed(c, {kSlow});
  EXPECT_EQ(c.tier(), QualityTier::Medium);
  // Fast frames never bring it back up; a median over budget, not a few long frames, counts.
  feed(c, std::vector<double>(10, kFast));
  EXPECT_EQ(c.tier(), QualityTier::Medium);
  for (int w = 0; w < TierChooser::kSlowToDrop; ++w)
    for (int i = 0; i < TierChooser::kWindow; ++i)
      c.addFrame(i < TierChooser::kWindow / 3 ? 200.0 : kFast);
  EXPECT_EQ(c.tier(), QualityTier::Medium);
}

}  // namespace
}  // namespace sb
