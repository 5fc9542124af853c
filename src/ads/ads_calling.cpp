/*
 * Every operation tests myAdManager::instance at the moment of the event and calls through it,
 * keeping no pointer of its own, so a manager that appears or goes between two events needs no
 * rewiring here. Whether an ad is shown is left to the manager.
 */
#include "ads/ads_calling.h"

#include "ads/my_ad_manager.h"
#include "platform/core/type_registry.h"

namespace game {

void adsCalling::showNativeBanner() {
  if (myAdManager::instance) myAdManager::instance->showNativeBanner();
}
void adsCalling::hideNativeBanner() {
  if (myAdManager::instance) myAdManager::instance->hideNativeBanner();
}
void adsCalling::showBanner() {
  if (myAdManager::instance) myAdManager::instance->showBanner();
}
void adsCalling::hideBanner() {
  if (myAdManager::instance) myAdManager::instance->hideBanner();
}
void adsCalling::showInterstitial() {
  if (myAdManager::instance) myAdManager::instance->showInterstitial();
}
void adsCalling::showSkipVideo() {
  if (myAdManager::instance) myAdManager::instance->showSkipVideo();
}
void adsCalling::showRewardVideo() {
  if (myAdManager::instance) myAdManager::instance->showRewardedVideo();
}

// Scene events bind to these strings, so a renamed method must keep its string or authored
// bindings lose their operation.
void adsCalling::describe(sb::TypeBuilder<adsCalling>& t) {
  t.op("showNativeBanner", &adsCalling::showNativeBanner);
  t.op("hideNativeBanner", &adsCalling::hideNativeBanner);
  t.op("showBanner", &adsCalling::showBanner);
  t.op("hideBanner", &adsCalling::hideBanner);
  t.op("showInterstitial", &adsCalling::showInterstitial);
  t.op("showSkipVideo", &adsCalling::showSkipVideo);
  t.op("showRewardVideo", &adsCalling::showRewardVideo);
}

}  // namespace game
