/*
 * Asks the ad manager once a frame whether a rewarded video can be shown and makes the listed
 * buttons match.
 */
#include "menus/video_offer.h"

#include "ads/my_ad_manager.h"
#include "platform/core/object.h"

namespace game {

void VideoOffer::update() {
  const myAdManager* ads = myAdManager::instance;
  // With no ad manager nothing is on offer, so the buttons hide.
  const bool offered = ads && ads->canShowRewardedVideo();
  for (const auto& b : buttons)
    if (sb::Object* button = b.get(); button && button->activeSelf() != offered)
      button->setActive(offered);
}

void VideoOffer::describe(sb::TypeBuilder<VideoOffer>& t) {
  t.field("buttons", &VideoOffer::buttons);
}

}  // namespace game
