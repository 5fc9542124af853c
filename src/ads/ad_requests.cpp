/*
 * Each function reads the instance pointer afresh and forwards to the manager method of its own
 * name, so a request made while the pointer is null is dropped, not queued.
 */
#include "ads/ad_requests.h"

#include "ads/my_ad_manager.h"

namespace game::ads {

void showBanner() {
  if (myAdManager* manager = myAdManager::instance) manager->showBanner();
}

void hideBanner() {
  if (myAdManager* manager = myAdManager::instance) manager->hideBanner();
}

void showInterstitial() {
  if (myAdManager* manager = myAdManager::instance) manager->showInterstitial();
}

void showRewardedVideo() {
  if (myAdManager* manager = myAdManager::instance) manager->showRewardedVideo();
}

}  // namespace game::ads
