/*
 * Runs the campaign as one blocking script: each step waits for a scene or a button by stepping
 * the app frame by frame, taps, and goes on. A step that fails prints its reason through fail()
 * and returns false, which travels up through playLevel and playMode to become exit status 1. The
 * steps depend on the screen the one before left behind, so their order follows the game's menus:
 * main menu, selection, train selection, cut-scene, drive, result. Only drive() hands control to
 * an Autopilot, made anew for each attempt.
 */
#include "campaign.h"

#include <cstdio>
#include <vector>

#include "autopilot.h"
#include "menus/train_selection.h"
#include "platform/app/app.h"
#include "platform/app/app_requests.h"
#include "platform/core/world.h"
#include "platform/script/scripted_driver.h"
#include "platform/ui/button.h"
#include "state/build_list.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr int kLevels = rules::kLevelsPerMode;
constexpr int kAttempts = 3;
constexpr double kLevelTimeout = 600.0;  // game seconds: a level that does not end is a fault

}  // namespace

Campaign::Campaign(sb::App& app, std::ostream& out, std::ostream& err)
    : app_(app), world_(app.world()), out_(out), err_(err) {}

// Returns false whatever the message, so a caller can report and give up in one `return
// fail(...)`.
bool Campaign::fail(const std::string& what) {
  err_ << "autoplay: " << what << " (scene " << world_.activeSceneName() << ")\n";
  return false;
}

// The limit is counted in frames, not wall-clock time. `ready` is tested before each step and once
// more after the last, so a condition that already holds costs no frame. A quit request also gives
// false, and callers report it just as they do a timeout.
bool Campaign::waitFor(const std::function<bool()>& ready, double seconds) {
  const long frames = static_cast<long>(seconds * sb::World::kFramesPerSecond);
  for (long i = 0; i < frames; ++i) {
    if (ready()) return true;
    if (sb::quitRequested(world_)) return false;
    app_.step();
  }
  return ready();
}

bool Campaign::waitForScene(const char* scene, double seconds) {
  if (!waitFor([&] { return world_.activeSceneName() == scene; }, seconds)) return false;
  app_.step();  // the new screen starts up (and writes its defaults) in its first frame
  return true;
}

bool Campaign::pressable(const char* type, const char* op, std::optional<std::string> arg) {
  sb::ScriptedDriver* ui = app_.driver();
  sb::Button* b = ui ? ui->findButton(type, op, std::move(arg)) : nullptr;
  return b && ui->isPressable(*b);
}

bool Campaign::press(const char* type, const char* op, std::optional<std::string> arg,
                     double seconds) {
  sb::ScriptedDriver* ui = app_.driver();
  if (!ui) return fail("no UI");
  if (!waitFor([&] { return pressable(type, op, arg); }, seconds))
    return fail(std::string("no button to press for ") + type + "." + op + (arg ? " " + *arg : ""));
  // The wait ended on a true pressable() with no frame run since, so this second lookup finds the
  // button and the pointer is not null.
  ui->tapElement(*ui->findButton(type, op, arg));
  app_.step();  // the tap is handled in this frame's input step
  return true;
}

int Campaign::run() {
  std::string error;
  if (!app_.launch(error)) {
    err_ << error << "\n";
    return 1;
  }
  // The city's last tap, GotoMainMenubtn, leads to the main menu that the forest run waits for
  // first. If the city fails, the forest is not played.
  const bool ok = playMode(true) && playMode(false);
  return ok ? 0 : 1;
}

bool Campaign::playMode(bool city) {
  if (!waitForScene(scene::kNames[scene::kMainMenu])) return fail("the main menu did not come");
  if (!press("MainMenu", "PlayButton")) return false;
  if (!waitForScene(scene::kNames[scene::kSelection])) return fail("the selection did not come");
  if (!chooseMode(city)) return false;
  for (int level = 1; level <= kLevels; ++level) {
    if (!playLevel(city, level)) return false;
    if (level < kLevels) {
      if (!press("GameOver", "NextLevelbtn")) return false;
      if (!waitForScene(scene::kNames[scene::kSelection]))
        return fail("next level did not lead to the selection");
    }
  }
  return press("GameOver", "GotoMainMenubtn");
}

// The selection opens on the grid of the mode last chosen (a stored setting of the save), over
// the mode buttons: as a player would, go back from the other mode's grid, and stay on this one's.
bool Campaign::chooseMode(bool city) {
  const char* grid = city ? "CityLevelSelection" : "ForestLevelSelection";
  const char* other = city ? "ForestLevelSelection" : "CityLevelSelection";
  // Looks once without waiting, so it counts on the extra frame waitForScene ran after the
  // selection came up.
  if (pressable(grid, "LoadLevel", "1")) return true;
  if (pressable(other, "BackButton") && !press(other, "BackButton")) return false;
  return press("ModeSelection", city ? "CityModeButton" : "ForestModeButton");
}

bool Campaign::playLevel(bool city, int level) {
  const char* grid = city ? "CityLevelSelection" : "ForestLevelSelection";
  if (!press(grid, "LoadLevel", std::to_string(level))) return false;
  if (!waitForScene(scene::kNames[scene::kTrainSelection]))
    return fail("the train selection did not come");
  // The train is chosen on the first attempt only: a restart is expected to lead straight to the
  // cut-scene or the level. The attempt count is checked before the restart button is pressed, so
  // a third failure ends the run.
  for (int attempt = 1;; ++attempt) {
    if (attempt == 1 && !chooseTrain()) return false;
    if (!throughCutScene()) return false;
    std::string outcome;
    if (!drive(city, level, outcome)) return false;
    if (!waitForScene(scene::kNames[scene::kGameOver], 10.0))
      return fail("the result screen did not come");
    if (outcome == stored::kLevelComplete) return true;
    if (attempt == kAttempts) return fail("could not complete the level");
    if (!press("GameOver", "RestartLevelbtn")) return false;
  }
}

bool Campaign::chooseTrain() {
  auto* shop = world_.findObjectOfType<TrainSelection>();
  if (!shop) return fail("no train selection");
  sb::Store& store = world_.store();
  auto owned = [&](int i) { return store.getInt(stored::trainOwnedKey(i)) == 1; };
  // Buy the next train as soon as the money allows; drive the best train owned.
  int choice = 0;
  // Stops at the first train not owned, taking it if the money covers its price. With trains 0 and
  // 1 owned and train 2 priced 500, earnings of 600 choose 2 and earnings of 400 stay at 1.
  for (int i = 0; i < 4 && i < static_cast<int>(shop->trainsPrice.size()); ++i) {
    if (owned(i)) {
      choice = i;
    } else if (store.getInt(stored::kTotalEarning) >= shop->trainsPrice[i]) {
      choice = i;
      break;
    } else {
      break;
    }
  }
  for (int guard = 0; shop->carouselPosition() != choice && guard < 8; ++guard)
    if (!press("TrainSelection", "RightBtn")) return false;
  // Ownership is read from the store again here, so an owned train skips both purchase taps.
  if (!owned(choice)) {
    if (!press("TrainSelection", "BuyBtn")) return false;
    if (!press("TrainSelection", "BuyYesBtn")) return false;
  }
  return press("TrainSelection", "NextBtn");
}

bool Campaign::throughCutScene() {
  const bool arrived = waitFor(
      [&] {
        const std::string& s = world_.activeSceneName();
        return s == scene::kNames[scene::kCutScene] || s == scene::kNames[scene::kGamePlay];
      },
      10.0);
  if (!arrived) return fail("neither the cut-scene nor the level came");
  // This wait's result is dropped because it may end in the level, at a skip button or at its
  // limit; the active scene is looked at again to decide. The final wait for the level alone
  // settles success.
  if (world_.activeSceneName() == scene::kNames[scene::kCutScene]) {
    // Watch it, or skip it once the game offers the skip button.
    waitFor(
        [&] {
          return world_.activeSceneName() == scene::kNames[scene::kGamePlay] ||
                 pressable("CutSceneManager", "GoNext");
        },
        60.0);
    if (world_.activeSceneName() == scene::kNames[scene::kCutScene])
      press("CutSceneManager", "GoNext");
  }
  return waitForScene(scene::kNames[scene::kGamePlay], 60.0) || fail("the level did not load");
}

// True means the drive came to an end, not that the level was completed: playLevel judges that
// from `outcome`. False means the autopilot could not begin or the time limit passed.
bool Campaign::drive(bool city, int level, std::string& outcome) {
  Autopilot pilot(app_);
  std::string why;
  if (!pilot.begin(why)) return fail("autopilot: " + why);
  const double start = world_.time();
  while (!pilot.finished()) {
    if (world_.time() - start > kLevelTimeout) return fail("the level did not end");
    pilot.control();
    app_.step();
  }
  const double seconds = world_.time() - start;
  outcome = world_.store().getString(stored::kGameOver);
  char line[128];
  std::snprintf(line, sizeof line, "%s %d train %d: %s in %.1f s", city ? "city" : "forest", level,
                world_.store().getInt(stored::kTrain), outcome.c_str(), seconds);
  // std::endl flushes, so each result shows while the long run is still going.
  out_ << line << std::endl;
  pilot.letGo();
  return true;
}

}  // namespace game
