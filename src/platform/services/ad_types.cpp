/*
 * Turns a banner's size and anchor into a rectangle on the screen, and translates ad kinds to and
 * from their text names through one table that serves both directions.
 */
#include "platform/services/ad_types.h"

#include <array>

namespace sb {

namespace {

// Indexed by AdKind's numeric value, so the order here must match the enum's: Rewarded is 3 and
// reads "rewarded".
constexpr std::array<std::string_view, kAdKindCount> kKindNames = {
    "banner", "rectangle", "interstitial", "rewarded", "video", "second-rewarded"};

}  // namespace

AdRect placeBanner(AdSize size, AdAnchor anchor, int screenWidth, int screenHeight) {
  const int left = 0;
  // Integer division: a 320-wide banner on a 1281-wide screen starts at 480. A banner wider than
  // the screen gets a negative x.
  const int centreX = (screenWidth - size.width) / 2;
  const int right = screenWidth - size.width;
  const int top = 0;
  const int centreY = (screenHeight - size.height) / 2;
  const int bottom = screenHeight - size.height;
  int x = centreX;
  int y = centreY;
  switch (anchor) {
    case AdAnchor::Top:
      x = centreX, y = top;
      break;
    case AdAnchor::Bottom:
      x = centreX, y = bottom;
      break;
    case AdAnchor::TopLeft:
      x = left, y = top;
      break;
    case AdAnchor::TopRight:
      x = right, y = top;
      break;
    case AdAnchor::BottomLeft:
      x = left, y = bottom;
      break;
    case AdAnchor::BottomRight:
      x = right, y = bottom;
      break;
    case AdAnchor::Center:
      break;
  }
  return {x, y, size.width, size.height};
}

std::string_view adKindName(AdKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

std::optional<AdKind> adKindFromName(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<AdKind>(i);
  }
  return std::nullopt;
}

}  // namespace sb
