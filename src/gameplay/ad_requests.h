#pragma once
// The gameplay scene's ad requests, made through the ad manager's single instance when there is
// one (a scene opened directly, without the main menu, has none: the request is then dropped).

namespace game::ad_requests {

// Arrival: hide the banner shown while the previous screen loaded.
void hideBanner();
// Leaving: show the banner while the loading overlay is up.
void showBanner();
// The pause interstitial.
void showInterstitial();

}  // namespace game::ad_requests
