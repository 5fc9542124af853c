// Registration of the game's ads components.

#include "ads/ads_calling.h"
#include "ads/ads_on_off.h"
#include "ads/analytics_manager.h"
#include "ads/ga_manager.h"
#include "ads/my_ad_manager.h"
#include "game.h"
#include "platform/core/type_registry.h"

#include <utility>

namespace game {

namespace {

// The manager finds the menu controllers by type name (they live in another library), so its
// reference fields are plain component references; this names their types for --describe.
void nameControllerTypes(sb::TypeInfo& manager) {
  static constexpr std::pair<const char*, const char*> kControllers[] = {
      {"mainMenuScript", "MainMenu"},
      {"modeSelectionScript", "ModeSelection"},
      {"cityLevelSelectionScript", "CityLevelSelection"},
      {"trainSelectionScript", "TrainSelection"},
  };
  for (auto& field : manager.fields)
    for (const auto& [name, type] : kControllers)
      if (field.name == name) field.componentType = type;
}

}  // namespace

void registerAdsTypes(sb::Registry& registry) {
  nameControllerTypes(registry.add<myAdManager>());
  registry.add<adsCalling>();
  registry.add<AdsOnOff>();
  registry.add<GA_Manager>();
  registry.add<analyticsManager>();
}

}  // namespace game
