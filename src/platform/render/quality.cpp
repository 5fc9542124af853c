/*
 * Maps a tier to its drawing settings and steps the tier by measured frame times. addFrame fills a
 * window, then judgeWindow rules on it. Until settled it searches upwards from Low; afterwards it
 * only watches for a lasting slowdown.
 */
#include "platform/render/quality.h"

#include <algorithm>

namespace sb {

QualitySettings settingsOf(QualityTier tier) {
  QualitySettings s;
  switch (tier) {
    case QualityTier::Low:
      s.smoothFilter = true;
      break;
    case QualityTier::Medium:
      // Values go by position in QualitySettings, so a field inserted or moved there shifts them;
      // Low keeps the defaults but for the filter.
      s = {4, false, 2, 1024, 130.0f, true, false, 6};
      break;
    case QualityTier::High:
      s = {4, false, 2, 2048, 250.0f, true, false, 6};
      break;
  }
  return s;
}

const char* tierName(QualityTier tier) {
  switch (tier) {
    case QualityTier::Low:
      return "LOW";
    case QualityTier::Medium:
      return "MEDIUM";
    case QualityTier::High:
      return "HIGH";
  }
  return "HIGH";
}

QualityTier tierOf(int32_t stored) {
  return stored >= 0 && stored <= 2 ? static_cast<QualityTier>(stored) : QualityTier::High;
}

void TierChooser::reset(QualityTier start, bool settled) {
  tier_ = settled ? start : QualityTier::Low;
  settled_ = settled;
  trial_ = false;
  slowWindows_ = 0;
  window_.clear();
  window_.reserve(kWindow);
}

bool TierChooser::addFrame(double ms) {
  window_.push_back(ms);
  if (static_cast<int>(window_.size()) < kWindow) return false;
  const bool changed = judgeWindow();
  window_.clear();
  return changed;
}

bool TierChooser::judgeWindow() {
  // Only index 15 of 30 need be in place: 14 frames of 33 ms among 16 ms ones pass, 15 do not.
  std::nth_element(window_.begin(), window_.begin() + kWindow / 2, window_.end());
  const bool slow = window_[kWindow / 2] > kBudgetMs;
  const auto step = [this](int by) {
    tier_ = static_cast<QualityTier>(static_cast<int32_t>(tier_) + by);
  };
  if (settled_) {
    slowWindows_ = slow ? slowWindows_ + 1 : 0;
    if (slowWindows_ < kSlowToDrop || tier_ == QualityTier::Low) return false;
    slowWindows_ = 0;
    step(-1);
    return true;
  }
  if (slow) {
    settled_ = true;
    if (!trial_) return false;  // Low, missing: nothing below
    // trial_ is set only by a step up, so this returns to the tier that last met the budget.
    step(-1);
    return true;
  }
  if (tier_ == QualityTier::High) {
    settled_ = true;
    return false;
  }
  trial_ = true;
  step(1);
  return true;
}

}  // namespace sb
