/*
 * Holds the one analytics reporter that outlives its scene: awake claims the instance, start
 * initialises the service, and OnLevelComplete sends the event, or only logs when there is no
 * services module.
 */
#include "analytics/ga_manager.h"
#include "state/survive_scene_loads.h"

#include <string>

#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/services/analytics.h"
#include "platform/services/services_module.h"
#include "platform/ui/ui_module.h"

namespace game {

GA_Manager* GA_Manager::instance = nullptr;

void GA_Manager::awake() {
  // Loading the scene again wakes a second copy, which removes itself here and leaves the first in
  // place.
  if (instance && instance != this) {
    world().destroy(object());
    return;
  }
  instance = this;
  surviveSceneLoads(object());
}

void GA_Manager::start() {
  if (instance != this) return;  // a copy on its way out initialises nothing
  if (auto* services = world().module<sb::ServicesModule>()) services->analytics().initialize();
}

void GA_Manager::OnLevelComplete(int32_t _level) {
  const std::string text = "Level: " + std::to_string(_level);
  if (auto* services = world().module<sb::ServicesModule>()) {
    services->analytics().setLanguage(sb::texts(world()).language());
    services->analytics().addProgressionEvent(sb::ProgressionStatus::Complete, text);
  }
  world().log().write(text);
}

void GA_Manager::onDestroy() {
  // A destroyed copy comes through here too, and must not clear the pointer to the survivor.
  if (instance == this) instance = nullptr;
}

void GA_Manager::describe(sb::TypeBuilder<GA_Manager>& t) {
  t.op("OnLevelComplete", &GA_Manager::OnLevelComplete);
}

}  // namespace game
