#include "menus/ad_requests.h"

// SB_HAVE_AD_MANAGER is set by this folder's CMakeLists.txt once the ad manager is built.
#if SB_HAVE_AD_MANAGER
#include "ads/my_ad_manager.h"
#endif

namespace game::ads {

#if SB_HAVE_AD_MANAGER
void showBanner() {
  if (myAdManager::instance) myAdManager::instance->showBanner();
}
void hideBanner() {
  if (myAdManager::instance) myAdManager::instance->hideBanner();
}
void showInterstitial() {
  if (myAdManager::instance) myAdManager::instance->showInterstitial();
}
void showRewardedVideo() {
  if (myAdManager::instance) myAdManager::instance->showRewardedVideo();
}
#else
void showBanner() {}
void hideBanner() {}
void showInterstitial() {}
void showRewardedVideo() {}
#endif

}  // namespace game::ads
