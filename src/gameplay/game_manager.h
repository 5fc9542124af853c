#pragma once
// GameManager: the gameplay scene's controller and shared record.
//
// Once when the scene starts it sets up the level chosen in the menus (stored "CityMode" /
// "ForestMode", "CityLevel" / "ForestLevel", "Train"): sound switches, the chosen train and its
// camera mount, the level object and its track path, and the city start positions. Every frame it
// turns the speed slider and the brake into the engine's follow speed and the running and brake
// sounds. Its operations serve the driving buttons, the junction triggers (wrong turns and
// accident cameras) and the pause panel; TrainController, TrafficCar and the cameras read its
// fields.
//
// Stored settings are read afresh at every use. A stored level or train that names no object
// makes the step that needs it do nothing and writes one log line; nothing is indexed out of
// range. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
class Object;
class PathFollower;
class Slider;
}  // namespace sb

namespace game {

class LevelLines;
class TrainController;
struct PlayedLevel;

class GameManager : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GameManager";
  static void describe(sb::TypeBuilder<GameManager>& t);

  // The operations' names as buttons, junction volumes and timed calls call them, named once:
  // describe() registers each operation under its name, and the autopilot looks buttons up by it.
  struct Op {
    static constexpr const char* kRightButtonDown = "RightButtonDown";
    static constexpr const char* kRightButtonUp = "RightButtonUp";
    static constexpr const char* kLeftButtonDown = "LeftButtonDown";
    static constexpr const char* kLeftButtonUp = "LeftButtonUp";
    static constexpr const char* kBrakeButtonDown = "BrakeButtonDown";
    static constexpr const char* kBrakeButtonUp = "BrakeButtonUp";
    static constexpr const char* kHornSoundButton = "HornSoundButton";
    static constexpr const char* kStartMovTrainLeft = "StartMovTrainLeft";
    static constexpr const char* kStartMovTrainRight = "StartMovTrainRight";
    static constexpr const char* kLeftStops = "LeftStops";
    static constexpr const char* kRightStops = "RightStops";
    static constexpr const char* kRightStopsAgain = "RightStopsAgain";
    static constexpr const char* kLeftAccidentCamera = "LeftAccidentCamera";
    static constexpr const char* kRightAccidentCamera = "RightAccidentCamera";
    static constexpr const char* kRightAccidentCamera2 = "RightAccidentCamera2";
    static constexpr const char* kCrossAccidentCamera = "CrossAccidentCamera";
    static constexpr const char* kPauseButton = "PauseButton";
    static constexpr const char* kResumeButton = "ResumeButton";
    static constexpr const char* kRestartButton = "RestartButton";
    static constexpr const char* kRestart = "Restart";
    static constexpr const char* kHomeButton = "HomeButton";
    static constexpr const char* kHome = "Home";
  };

  // --- Fields, as the scene fills them in ------------------------------------------------------
  sb::Ref<sb::Slider> trainSlider;  // target follow speed
  bool isRightBtnPressed = false;   // right junction button held
  bool isLeftBtnPressed = false;    // left junction button held
  bool isBrakeDown = false;         // brake button held
  bool isBrakeUp = false;           // brake button released since it was last held
  sb::Ref<sb::Object> mainCamera;
  std::vector<sb::Ref<sb::Object>> trainsEngine;  // index = stored "Train"
  std::vector<sb::Ref<sb::Object>> train1Dabba;   // wagons of train 0, front wagon first
  std::vector<sb::Ref<sb::Object>> train2Dabba;
  std::vector<sb::Ref<sb::Object>> train3Dabba;
  std::vector<sb::Ref<sb::Object>> train4Dabba;
  std::vector<sb::Ref<sb::Object>> cityLevels;    // city level n is entry n - 1
  std::vector<sb::Ref<sb::Object>> forestLevels;  // forest level n is entry n - 1
  float smoothSpeed = 0.0f;      // share of the gap to the slider closed per frame (clamped 0..1)
  sb::Ref<sb::Object> canvas;    // the driving controls
  bool isTrainCollided = false;  // the train hit a road vehicle: road traffic freezes
  bool isCrossed = false;        // the level crossing has closed for road traffic
  sb::Ref<sb::Object> pausePanel;
  sb::Ref<sb::Object> loading;
  sb::Ref<sb::AudioSource> hornSound;
  sb::Ref<sb::AudioSource> trainRunningSound;
  sb::Ref<sb::AudioSource> trainBrakeSound;

  // --- Driving buttons (hold buttons: press and release are separate calls) --------------------
  void RightButtonDown();
  void RightButtonUp();
  void LeftButtonDown();
  void LeftButtonUp();
  void BrakeButtonDown();
  // Releases the brake and silences the brake sound at once.
  void BrakeButtonUp();
  // Plays the horn unless it is already sounding.
  void HornSoundButton();

  // --- Junctions (called by the junction triggers' events; game_manager_junctions.cpp) --------
  // Wrong turn at a left (right) junction: carries the train off through `pointGroup`'s walk
  // points. Does nothing unless the level requires the turn and the button is not held.
  void StartMovTrainLeft(sb::Object* pointGroup);
  void StartMovTrainRight(sb::Object* pointGroup);
  // Wrong turn that stops the train on the spot (and cuts to the accident view 1.5 s later on
  // levels with an accident point). Same condition as above.
  void LeftStops();
  void RightStops();
  void RightStopsAgain();
  // Accident views: the camera leaves the train for the level's fixed camera point.
  void LeftAccidentCamera();
  void RightAccidentCamera();
  void RightAccidentCamera2();
  void CrossAccidentCamera();

  // --- Pause panel -----------------------------------------------------------------------------
  void PauseButton();
  void ResumeButton();
  // Back to time scale 1, loading overlay up, the scene reloads ("GamePlay") 3 s later.
  void RestartButton();
  void Restart();
  // Back to time scale 1, loading overlay up, "MainMenu" loads 3 s later.
  void HomeButton();
  void Home();

  // --- Lookups for the other gameplay components ------------------------------------------------
  // Entry "Train" of trainsEngine, or null (one log line naming `step`) when there is none.
  sb::Object* engine(std::string_view step);
  // The engine's path follower, or null (logged) when there is no engine or no follower.
  sb::PathFollower* engineFollower(std::string_view step);
  // The wagons of the stored train ("Train" 0 to 3); empty for any other value.
  const std::vector<sb::Ref<sb::Object>>& wagons() const;
  // The engine's real speed in path units per second: the follow speed while the follower
  // carries the train along its path, otherwise how fast the engine really moved over the last
  // frame (a wrong-turn walk, a derailment, 0 for a train held at a junction). The speed readout
  // and the running sound follow it; the track's rules compare the follow speed.
  float trainSpeed() const { return trainSpeed_; }
  // A mishap that has left the player nothing to do (a wrong turn, a crossing run), noted by the
  // handler that staged it, by its stored cause name (state/level_outcome.h); "" while none.
  // LevelWatch tells the player at once and ends the level if it cannot end by itself.
  void noteMishap(std::string_view cause) { mishap_ = cause; }
  std::string_view mishap() const { return mishap_; }
  // The LevelLines of the level object that set-up activated: the played level's entry
  // (gameplay/played_level.h). Null (logged) when the stored level names no level object with a
  // LevelLines.
  LevelLines* currentLevel(std::string_view step);

  void start() override;
  void update() override;

 private:
  void applySoundSetting();
  void applyMusicSetting();
  void mountCamera(sb::Object& engine);
  // Activates the played level's object and gives the engine its path; false when there is no
  // such object (logged).
  bool setUpLevel(const PlayedLevel& level, sb::Object* engine);
  // The list of the level's mode, and the level's entry in it (null when out of range or empty).
  const std::vector<sb::Ref<sb::Object>>& levelList(const PlayedLevel& level) const;
  sb::Object* levelObject(const PlayedLevel& level) const;
  void writeCityStartPositions(int32_t level, sb::Object& engine);
  // The shared steps of the junction handlers (game_manager_junctions.cpp).
  void startWalk(std::string_view step, LevelLines& level, bool required, bool buttonHeld,
                 sb::Object* pointGroup);
  void stopTrain(std::string_view step, LevelLines& level, bool required, bool buttonHeld,
                 const char* cameraOp);
  void takeControlsAway();
  void showAccidentView(std::string_view step, const LevelLines* level, sb::Object* point,
                        std::string_view pointField);
  void warn(std::string_view step, std::string_view what);
  void measureMotion(const sb::Object& engine, const sb::PathFollower& follower);

  bool warnedDriving_ = false;  // the per-frame update logs a missing engine once
  float trainSpeed_ = 0.0f;
  std::string_view mishap_;
  float movedSpeed_ = 0.0f;  // distance the engine moved last frame over the frame's time
  glm::vec3 lastEnginePosition_{0.0f};
  const sb::Object* measuredEngine_ = nullptr;  // the engine lastEnginePosition_ belongs to
};

}  // namespace game
