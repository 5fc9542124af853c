#pragma once
// The screens' ad requests, made to the ad manager's single instance (myAdManager::instance).
// The screens never look at a result: the manager decides whether an ad is really shown. Without
// a live ad manager (a scene loaded on its own, a fixture) a request does nothing.

namespace game::ads {

// Leaving request: a banner while a loading overlay is up before a scene change.
void showBanner();
// Arrival request: the banner shown while the previous screen loaded is hidden again.
void hideBanner();
// The interstitial at pause, at the result screen and on choosing city mode.
void showInterstitial();
// The rewarded video of a watch-video button.
void showRewardedVideo();

}  // namespace game::ads
