// Registration of the game's menus components.

#include "game.h"
#include "menus/city_level_selection.h"
#include "menus/cut_scene_manager.h"
#include "menus/exit.h"
#include "menus/forest_level_selection.h"
#include "menus/game_over.h"
#include "menus/ghost_switch.h"
#include "menus/graphics_switch.h"
#include "menus/language_switch.h"
#include "menus/level_grid_marks.h"
#include "menus/locked_level_note.h"
#include "menus/main_menu.h"
#include "menus/mode_backdrop.h"
#include "menus/mode_selection.h"
#include "menus/replay_offer.h"
#include "menus/result_details.h"
#include "menus/settings.h"
#include "menus/shop_question.h"
#include "menus/stored_switch.h"
#include "menus/train_selection.h"
#include "menus/url_button.h"
#include "menus/video_offer.h"
#include "platform/core/type_registry.h"

namespace game {

// Adds the menu components to the registry, one call per class. Nothing here finds classes by
// itself, so a new menu component needs both its header included above and its own line in this
// list. The class is passed as a template argument, so renaming it without changing this line
// fails to compile, while the kTypeName string inside a class is separate and can differ from the
// class name without the compiler noticing.
void registerMenuTypes(sb::Registry& registry) {
  registry.add<MainMenu>();
  registry.add<URLButton>();
  registry.add<ModeSelection>();
  registry.add<CityLevelSelection>();
  registry.add<ForestLevelSelection>();
  registry.add<TrainSelection>();
  registry.add<GameOver>();
  registry.add<CutSceneManager>();
  registry.add<Settings>();
  registry.add<Exit>();
  registry.add<VideoOffer>();
  registry.add<ResultDetails>();
  registry.add<LevelGridMarks>();
  registry.add<LockedLevelNote>();
  registry.add<ShopQuestion>();
  registry.add<ReplayOffer>();
  registry.add<ModeBackdrop>();
  registry.add<GhostSwitch>();
  registry.add<LanguageSwitch>();
  registry.add<StoredSwitch>();
  registry.add<GraphicsSwitch>();
}

}  // namespace game
