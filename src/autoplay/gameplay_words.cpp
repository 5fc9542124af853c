// The game's gameplay scenario words, added to the engine's scenario runner.
//
//   speed OP VALUE   the driven engine's follow speed (entry "Train" of the scene's
//                    GameManager.trainsEngine, its PathFollower), compared with = != < <= > >=

#include "game.h"
#include "gameplay/game_manager.h"
#include "platform/app/app.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/object.h"
#include "platform/path/path_follower.h"

namespace game {

namespace {

// The follow speed of the engine the player drives; throws when the scene has none.
float drivenSpeed(sb::World& world) {
  GameManager* gm = world.findObjectOfType<GameManager>(true);
  if (!gm) throw sb::ScenarioError("no GameManager in the loaded scenes");
  const int32_t t = world.store().getInt("Train");
  if (t < 0 || static_cast<size_t>(t) >= gm->trainsEngine.size() ||
      !gm->trainsEngine[static_cast<size_t>(t)])
    throw sb::ScenarioError("GameManager.trainsEngine has no engine for Train " +
                            std::to_string(t));
  auto* f = gm->trainsEngine[static_cast<size_t>(t)]->getComponent<sb::PathFollower>();
  if (!f) throw sb::ScenarioError("the driven engine has no PathFollower");
  return f->followSpeed();
}

}  // namespace

void addGameplayWords(sb::ScenarioRunner& runner, sb::App& app) {
  (void)app;
  runner.addCondition("speed", [&runner](const sb::ScenarioArgs& a) {
    a.expectCount(2, "speed OP VALUE");
    const double now = drivenSpeed(runner.world());
    return sb::ScenarioRunner::Eval{sb::ScenarioRunner::compare(now, a.word(0), a.number(1)),
                                    sb::describeValue(now)};
  });
}

}  // namespace game
