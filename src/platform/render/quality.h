#pragma once
// Quality tiers: what the renderer draws at Low, Medium and High, and the choice among them from
// measured frame times.
//
//   Low:    no shadow map (soft blob shadows under moving objects), plain surfaces, edges smoothed
//           by a post-process filter (FXAA-like) instead of multisampling;
//   Medium: 4 samples a pixel, a two-cascade sun shadow map of 1024 texels a side, surface
//           detail;
//   High:   as Medium with 2048-texel cascades and a wider shadow filter.
//
// TierChooser picks the tier from the frames of the first seconds at the start and steps down
// when a tier keeps missing the frame rate: it starts at High, drops a tier whenever the
// median frame of a window of frames is over the 60-a-second budget, and settles once a window
// meets it (or at Low). A settled tier steps down again only after a long run of slow windows
// (hysteresis: one stutter does not change it), and never steps up by itself.

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

enum class QualityTier : int32_t { Low = 0, Medium = 1, High = 2 };

struct QualitySettings {
  int samples = 1;            // multisampling; 1 is none
  bool smoothFilter = false;  // the post-process edge filter
  int cascades = 0;           // sun shadow map cascades, 0 for none
  int shadowMapSize = 0;      // texels a side of one cascade
  bool detail = false;        // surface patterns
  bool blobShadows = true;
};

QualitySettings settingsOf(QualityTier tier);
const char* tierName(QualityTier tier);  // "LOW", "MEDIUM", "HIGH"
// The tier of a stored number; High for anything out of range.
QualityTier tierOf(int32_t stored);

class TierChooser {
 public:
  static constexpr double kBudgetMs = 1000.0 / 60.0;
  static constexpr int kWindow = 30;     // frames measured together
  static constexpr int kSlowToDrop = 6;  // slow windows in a row that drop a settled tier

  // Starts choosing from `start` (not settled) or keeps `start` (settled).
  void reset(QualityTier start, bool settled);
  // Adds a frame's time (its drawing's CPU time, or the whole frame's where the GPU is the CPU);
  // true when the tier changed.
  bool addFrame(double ms);
  QualityTier tier() const { return tier_; }
  bool settled() const { return settled_; }

 private:
  bool judgeWindow();
  QualityTier tier_ = QualityTier::High;
  bool settled_ = false;
  int slowWindows_ = 0;
  std::vector<double> window_;
};

}  // namespace sb
