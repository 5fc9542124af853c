/*
 * Forwards each request to the ad manager, reading the instance anew on every call instead of
 * keeping a pointer.
 */
#include "gameplay/ad_requests.h"

#include "ads/my_ad_manager.h"

namespace game::ad_requests {

void hideBanner() {
  if (myAdManager* ads = myAdManager::instance) ads->hideBanner();
}

void showBanner() {
  if (myAdManager* ads = myAdManager::instance) ads->showBanner();
}

void showInterstitial() {
  if (myAdManager* ads = myAdManager::instance) ads->showInterstitial();
}

}  // namespace game::ad_requests
