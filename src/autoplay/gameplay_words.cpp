// The game's gameplay scenario words, added to the engine's scenario runner.
//
//   speed OP VALUE   the driven engine's follow speed (entry "Train" of the scene's
//                    GameManager.trainsEngine, its PathFollower), compared with = != < <= > >=
//   autopilot [HOW]  drives the loaded level until the level ends (its outcome is stored; the
//                    result scene follows 2 s later): as a careful player, or with one of a
//                    careless player's mistakes (miss-junctions, rush-the-stop,
//                    run-the-crossing)

#include "autopilot.h"
#include "game.h"
#include "gameplay/game_manager.h"
#include "platform/app/app.h"
#include "platform/core/object.h"
#include "platform/path/path_follower.h"
#include "platform/script/scenario_runner.h"
#include "state/stored_keys.h"

namespace game {

namespace {

// The follow speed of the engine the player drives; throws when the scene has none.
float drivenSpeed(sb::World& world) {
  GameManager* gm = world.findObjectOfType<GameManager>(true);
  if (!gm) throw sb::ScenarioError("no GameManager in the loaded scenes");
  const int32_t t = world.store().getInt(stored::kTrain);
  if (t < 0 || static_cast<size_t>(t) >= gm->trainsEngine.size() ||
      !gm->trainsEngine[static_cast<size_t>(t)])
    throw sb::ScenarioError("GameManager.trainsEngine has no engine for Train " +
                            std::to_string(t));
  auto* f = gm->trainsEngine[static_cast<size_t>(t)]->getComponent<sb::PathFollower>();
  if (!f) throw sb::ScenarioError("the driven engine has no PathFollower");
  return f->followSpeed();
}

const std::string kMistakes = "careful, miss-junctions, rush-the-stop or run-the-crossing";

Autopilot::Mistake mistakeNamed(const std::string& word) {
  if (word == "careful") return Autopilot::Mistake::None;
  if (word == "miss-junctions") return Autopilot::Mistake::MissJunctions;
  if (word == "rush-the-stop") return Autopilot::Mistake::RushTheStop;
  if (word == "run-the-crossing") return Autopilot::Mistake::RunTheCrossing;
  throw sb::ScenarioError("autopilot: \"" + word + "\" is not a way to drive (" + kMistakes + ")");
}

}  // namespace

void addGameplayWords(sb::ScenarioRunner& runner, sb::App& app) {
  runner.addCommand("autopilot", [&app](const sb::ScenarioArgs& a) {
    if (a.size() > 1) throw sb::ScenarioError("autopilot takes at most one word: " + kMistakes);
    Autopilot pilot(app, a.size() == 1 ? mistakeNamed(a.word(0)) : Autopilot::Mistake::None);
    std::string why;
    if (!pilot.begin(why)) throw sb::ScenarioError("autopilot: " + why);
    // A level that never ends (a train stopped at a wrong junction) gives up after ten minutes.
    for (int frame = 0; !pilot.finished(); ++frame) {
      if (frame > 60 * 600)
        throw sb::ScenarioError("autopilot: the level did not end in 10 minutes");
      pilot.control();
      app.step();
    }
    pilot.letGo();
  });
  runner.addCondition("speed", [&runner](const sb::ScenarioArgs& a) {
    a.expectCount(2, "speed OP VALUE");
    const double now = drivenSpeed(runner.world());
    return sb::ScenarioRunner::Eval{sb::ScenarioRunner::compare(now, a.word(0), a.number(1)),
                                    sb::describeValue(now)};
  });
}

}  // namespace game
