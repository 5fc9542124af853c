#include "platform/render/render_module.h"

// The render module's quality tier kept in the save: chosen from the first frames' times,
// stepped down when they keep missing, or the player's.

#include "platform/store/store.h"

namespace sb {

void RenderModule::keepQualityIn(Store& store, std::string tierKey, std::string pickedKey) {
  qualityStore_ = &store;
  tierKey_ = std::move(tierKey);
  pickedKey_ = std::move(pickedKey);
  storedTier_ = store.getInt(tierKey_);
  if (storedTier_ >= 1 && storedTier_ <= 3) {
    quality_ = tierOf(storedTier_ - 1);
    chooser_.reset(quality_, true);
  } else {
    chooser_.reset(QualityTier::Low, false);
    quality_ = chooser_.tier();
  }
  lastShown_ = {};
}

// After each frame shown: the time since the one before is the frame's (what the player sees,
// the GPU's share included). A frame not drawn says nothing of the tier's cost, and the next one
// shown is timed from itself.
void RenderModule::followQuality(std::chrono::steady_clock::time_point shown) {
  if (!qualityStore_) return;
  const int32_t stored = qualityStore_->getInt(tierKey_);
  if (stored != storedTier_) {
    // Written by someone else: the player's row, or a test.
    storedTier_ = stored;
    const bool chosen = stored >= 1 && stored <= 3;
    chooser_.reset(tierOf(stored - 1), chosen);
    quality_ = chooser_.tier();
    lastShown_ = {};
    return;
  }
  const std::chrono::steady_clock::time_point none{};
  const bool timed = lastShown_ != none && shown != none;
  const double ms = std::chrono::duration<double, std::milli>(shown - lastShown_).count();
  lastShown_ = shown;
  if (!timed || holding_ || qualityStore_->getInt(pickedKey_) == 1) return;
  const bool wasSettled = chooser_.settled();
  const bool changed = chooser_.addFrame(ms);
  quality_ = chooser_.tier();
  if (chooser_.settled() && (changed || !wasSettled)) {
    storedTier_ = static_cast<int32_t>(quality_) + 1;
    qualityStore_->setInt(tierKey_, storedTier_);
  }
}

}  // namespace sb
