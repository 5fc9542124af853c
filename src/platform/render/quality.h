#pragma once
// Quality tiers: what the renderer draws at Low, Medium and High, and the choice among them from
// measured frame times.
//
//   Low:    no shadow map (soft blob shadows under moving objects), plain matte surfaces lit at
//           their corners (no sun highlight), edges smoothed by a post-process filter (FXAA-like)
//           instead of multisampling; three lamps lit at once after dark;
//   Medium: 4 samples a pixel, a two-cascade sun shadow map of 1024 texels a side reaching 130 m,
//           surface detail; six lamps;
//   High:   as Medium with 2048-texel cascades reaching 250 m.
//
// TierChooser picks the tier from the frames' times: it starts at Low (a phone's first seconds
// stay smooth), and judges windows of frames by their median (a few long frames, a level's load,
// do not count). A window within the 60-a-second budget tries the tier above; one over it goes
// back to the tier below and settles there, so that it never settles on a tier that missed. High
// settles once it meets the budget, Low once it misses it. A settled tier steps down again only
// after a long run of slow windows (hysteresis: one stutter does not change it), and never up.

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
  float shadowReach = 0.0f;   // metres from the eye the far cascade reaches (within the fog)
  bool detail = false;        // surface patterns
  bool blobShadows = true;
  int lamps = 3;  // lamps lit at once after dark (at most kMaxLamps), a train's headlights included
};

QualitySettings settingsOf(QualityTier tier);
const char* tierName(QualityTier tier);  // "LOW", "MEDIUM", "HIGH"
// The tier of a stored number; High for anything out of range.
QualityTier tierOf(int32_t stored);

class TierChooser {
 public:
  // A frame of 60 a second, with room for the jitter of a display's vertical sync (a frame that
  // misses it takes two: 33 ms).
  static constexpr double kBudgetMs = 1000.0 / 60.0 * 1.1;
  static constexpr int kWindow = 30;     // frames measured together
  static constexpr int kSlowToDrop = 6;  // slow windows in a row that drop a settled tier

  // Starts choosing from Low (not settled) or keeps `start` (settled).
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
  bool trial_ = false;  // the tier was stepped up to and has not met the budget yet
  int slowWindows_ = 0;
  std::vector<double> window_;
};

}  // namespace sb
