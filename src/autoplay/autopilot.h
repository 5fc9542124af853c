#pragma once
// Autopilot: drives the loaded level as a careful player would, through the real controls — the
// speed slider, the brake and the junction hold buttons, all reached through the UI's pointer
// path — using only what a player sees on the track ahead: the junction volumes and the button
// their signs ask for, the speed zones, the level crossing and whether its barriers are down,
// and the stop point at the platform.
//
// How it drives: every feature is placed along the track once, at begin(). Each frame the
// allowed speed is the lowest of the cruising speed and, for each feature ahead, the speed from
// which the train can still slow to what that feature needs (a speed zone 8, the stop point 4,
// a closed crossing 0) at a gentle deceleration, with a margin for the controls' lag. The slider
// is moved only when the wanted speed has changed noticeably; the brake is held while the train
// runs well above it. Junction buttons are held from well before a junction until the engine
// has passed it.
//
// Main thread only; it never touches game state except through the controls.

#include <string>
#include <vector>

#include "gameplay/track_features.h"
#include "platform/core/object_ref.h"

namespace sb {
class App;
class HoldButton;
class Object;
class Path;
class PathFollower;
class Slider;
class ScriptedDriver;
class World;
}  // namespace sb

namespace game {

class GameManager;
class TrainController;

class Autopilot {
 public:
  // A mistake a careless player makes, for tests of what the level does about it.
  enum class Mistake {
    None,
    MissJunctions,   // holds no junction button
    RushTheStop,     // arrives at the platform at full speed
    RunTheCrossing,  // does not wait for the barriers
  };

  // Drives the world of `app` through its scripted driver.
  explicit Autopilot(sb::App& app, Mistake mistake = Mistake::None);
  ~Autopilot();

  // Looks at the level that is loaded; false with the reason when there is nothing to drive.
  bool begin(std::string& why);
  // Works the controls for the coming frame (their events are handled in its input step).
  void control();
  // The level is over: its outcome is stored (the result scene follows), or the scene is gone.
  bool finished() const;
  // Lets go of every control (before handing the level back to a script).
  void letGo();

  // A feature of the track, placed by distance along the level's path (metres).
  using Feature = TrackFeature;
  const std::vector<Feature>& features() const { return features_; }

 private:
  double wantedSpeed(double here, double speed) const;
  void holdJunctionButtons(double here);
  void setHeld(sb::HoldButton* button, bool& held, bool want);
  void placeFeatures(sb::Object& level);

  sb::World& world_;
  sb::App& app_;
  sb::ScriptedDriver* ui_ = nullptr;
  sb::Ref<GameManager> manager_;
  sb::Ref<sb::PathFollower> follower_;
  sb::Ref<TrainController> controller_;
  sb::Ref<sb::Slider> slider_;
  sb::Ref<sb::HoldButton> brake_, left_, right_;
  const sb::Path* path_ = nullptr;
  std::vector<Feature> features_;
  float lastSlider_ = -1.0f;
  bool braking_ = false, holdingLeft_ = false, holdingRight_ = false;
  uint64_t scene_ = 0;  // the scene load this drive belongs to
  Mistake mistake_;
};

}  // namespace game
