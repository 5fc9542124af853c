#pragma once
// A phone's buzz for the drive's moments (a junction's hold, a mishap): AppRequests::vibrate,
// unless the player switched vibration off in the settings (stored::kVibration).

namespace sb {
class World;
}  // namespace sb

namespace game {

inline constexpr int kHoldBuzzMs = 40;     // a junction's hold begins or ends: a short pulse
inline constexpr int kMishapBuzzMs = 300;  // a mishap: a long one

void buzz(sb::World& world, int ms);

}  // namespace game
