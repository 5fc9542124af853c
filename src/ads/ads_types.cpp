// Registration of the game's ads components.

#include "ads/ads_calling.h"
#include "ads/ads_on_off.h"
#include "ads/my_ad_manager.h"
#include "game.h"
#include "platform/core/type_registry.h"

namespace game {

void registerAdsTypes(sb::Registry& registry) {
  registry.add<myAdManager>();
  registry.add<adsCalling>();
  registry.add<AdsOnOff>();
}

}  // namespace game
