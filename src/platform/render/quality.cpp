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
      s = {4, false, 2, 1024, true, false};
      break;
    case QualityTier::High:
      s = {4, false, 2, 2048, true, false};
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
  tier_ = start;
  settled_ = settled;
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

// A window is slow when its median frame is over budget (a few long frames, a level's load,
// do not count).
bool TierChooser::judgeWindow() {
  std::nth_element(window_.begin(), window_.begin() + kWindow / 2, window_.end());
  const bool slow = window_[kWindow / 2] > kBudgetMs;
  slowWindows_ = slow ? slowWindows_ + 1 : 0;
  if (!slow) {
    settled_ = true;
    return false;
  }
  if (tier_ == QualityTier::Low) {
    settled_ = true;
    return false;
  }
  if (settled_ && slowWindows_ < kSlowToDrop) return false;
  tier_ = static_cast<QualityTier>(static_cast<int32_t>(tier_) - 1);
  slowWindows_ = 0;
  return true;
}

}  // namespace sb
