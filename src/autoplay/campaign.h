#pragma once
// Campaign: --autoplay. From a fresh install the autopilot plays every level of both modes through
// the real menu buttons — play, the mode, the level, the train (buying the next one whenever the
// money allows), the cut-scene (skipped once it may be), the drive, and the result screen's next
// level — and prints one line per level:
//
//   city 3 train 1: LevelComplete in 84.2 s
//
// (mode, level, train, the stored outcome, game seconds of the drive). A failed level is tried
// again from the result screen's restart, up to three attempts in all.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace sb {
class App;
class World;
}  // namespace sb

namespace game {

class Campaign {
 public:
  Campaign(sb::App& app, std::ostream& out, std::ostream& err);

  // Plays both modes; returns 0 when every level was completed.
  int run();

 private:
  // Waits (running frames) until `ready` holds, at most `seconds` of game time.
  bool waitFor(const std::function<bool()>& ready, double seconds);
  bool waitForScene(const char* scene, double seconds = 30.0);
  // Taps the button bound to Type.Operation (with that argument) once a player could.
  bool press(const char* type, const char* op, std::optional<std::string> arg = std::nullopt,
             double seconds = 30.0);
  bool pressable(const char* type, const char* op, std::optional<std::string> arg = std::nullopt);
  bool playMode(bool city);
  bool chooseMode(bool city);
  bool playLevel(bool city, int level);
  bool chooseTrain();
  bool throughCutScene();
  // Drives one attempt; the outcome stored afterwards.
  bool drive(bool city, int level, std::string& outcome);
  bool fail(const std::string& what);

  sb::App& app_;
  sb::World& world_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace game
