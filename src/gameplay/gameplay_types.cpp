// Registration of the game's gameplay components.

#include "game.h"
#include "gameplay/brake_dust.h"
#include "gameplay/camear_follow.h"
#include "gameplay/change_path.h"
#include "gameplay/chase_camera.h"
#include "gameplay/crossing_bell.h"
#include "gameplay/crossing_gates.h"
#include "gameplay/driver_aids.h"
#include "gameplay/game_manager.h"
#include "gameplay/ghost_race.h"
#include "gameplay/handed_layout.h"
#include "gameplay/item_event.h"
#include "gameplay/level_lines.h"
#include "gameplay/level_watch.h"
#include "gameplay/off.h"
#include "gameplay/reduce_speed_indicator.h"
#include "gameplay/running_sound.h"
#include "gameplay/smooth_follow.h"
#include "gameplay/speed_readout.h"
#include "gameplay/traffic_car.h"
#include "gameplay/train_camera.h"
#include "gameplay/train_controller.h"
#include "gameplay/way_points.h"
#include "gameplay/wheel_spin.h"
#include "platform/core/type_registry.h"

namespace game {

// Hands the gameplay component types to the registry, one add call per type. The type travels as a
// template argument and no object is passed, so the headers above are here to supply the classes.
// A new component needs both its include and its line here.
void registerGameplayTypes(sb::Registry& registry) {
  // GameManager's describe() also registers its operations under the Op names. Buttons, junction
  // volumes and timed calls reach them by those names, so without this entry they would have
  // nothing to call.
  registry.add<GameManager>();
  registry.add<LevelLines>();
  registry.add<TrainController>();
  registry.add<HandedLayout>();
  registry.add<TrafficCar>();
  registry.add<ItemEvent>();
  registry.add<ChangePath>();
  registry.add<ReduceSpeedIndicator>();
  registry.add<Off>();
  registry.add<WayPoints>();
  registry.add<CamearFollow>();
  registry.add<SmoothFollow>();
  registry.add<TrainCamera>();
  registry.add<SpeedReadout>();
  registry.add<LevelWatch>();
  registry.add<DriverAids>();
  registry.add<RunningSound>();
  registry.add<CrossingBell>();
  registry.add<CrossingGates>();
  registry.add<BrakeDust>();
  registry.add<ChaseCamera>();
  registry.add<GhostRace>();
  registry.add<WheelSpin>();
}

}  // namespace game
