/*
 * Turns one remote boolean into the flag that the ad manager's show methods test. Waking
 * subscribes and starts a fetch, each completion runs SetAds, and destruction takes the handler
 * away again. A null subscribedTo_ marks a component that never subscribed or has already let go.
 */
#include "ads/ads_on_off.h"

#include "ads/remote_attributes.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/services/services_module.h"

namespace game {

bool AdsOnOff::adsOnOffBool = false;

void AdsOnOff::awake() {
  // The override returns before subscribing, so subscribedTo_ stays null and onDestroy has nothing
  // to undo.
  if (adsOnOffTestBool) {
    adsOnOffBool = true;
    return;
  }
  auto* services = world().module<sb::ServicesModule>();
  if (!services) {
    world().log().write("AdsOnOff: no remote configuration in this run; ads stay off");
    return;
  }
  subscribedTo_ = &services->remoteConfig();
  // Subscribing comes before the fetch so that its completion cannot be missed. The handler
  // captures a bare this, which is why onDestroy must unsubscribe.
  handler_ = subscribedTo_->subscribe([this](const sb::FetchResponse& r) { SetAds(r); });
  subscribedTo_->fetch(userAttributes{}.toAttributes(), appAttributes{}.toAttributes());
}

void AdsOnOff::SetAds(const sb::FetchResponse&) {
  if (!subscribedTo_) return;
  adsOnOffBool = subscribedTo_->getBool(adsOnOffString, false);
}

void AdsOnOff::onDestroy() {
  if (!subscribedTo_) return;
  // The service may have been replaced since (a scenario re-pointing it); only the one this
  // component subscribed to knows its handler.
  auto* services = world().module<sb::ServicesModule>();
  if (services && &services->remoteConfig() == subscribedTo_) subscribedTo_->unsubscribe(handler_);
  subscribedTo_ = nullptr;
}

void AdsOnOff::describe(sb::TypeBuilder<AdsOnOff>& t) {
  t.property("adsOnOffBool", &AdsOnOff::getAdsOnOffBool, &AdsOnOff::setAdsOnOffBool);
  t.field("adsOnOffString", &AdsOnOff::adsOnOffString);
  t.field("adsOnOffTestBool", &AdsOnOff::adsOnOffTestBool);
}

}  // namespace game
