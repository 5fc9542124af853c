#pragma once
// DriverAids: the driving screen's aids, all read from the level's own objects (its volumes along
// the track, placed once by placeTrackFeatures) and the train's place on its path:
// - the distance to the station ("STATION 1.4 km"); a train standing short of the mark for
//   `creepSeconds` is told what to do instead ("Creep forward to the mark");
// - the speed limit: the one in force ("LIMIT 36 km/h") or the next with its distance;
// - the next level crossing with its state: "WAIT" from when its sequence starts until the
//   barriers are down, then "CLEAR";
// - the next junction: which button it needs and how far it is, then, from the moment the button
//   must be held until the train is past the switch, "HOLD RIGHT" and that button lit, with the
//   seconds left while the train moves toward it (the metres left while it stands or crawls, so
//   nothing counts down that the train is not closing in on);
// - the over-speed warning: raised by the track (`warningSignal` up) while the train is over the
//   limit, it stays until the train is at the limit or below, or past the zone it warned of, and
//   goes with the level's mishaps: it neither blinks off above the limit nor blinks on again
//   inside the zone.
// A phone that vibrates buzzes briefly as a junction's hold begins and ends (gameplay/buzz.h).
// The box behind the lines holds only the lines that say something: it is one row tall for one
// line and goes with the last. Every aid goes once a mishap is noted or the train is off the line.
// Hazards are told by a shape and by text (arrows, a cross, a ring), never by colour alone.
// On the first level of each mode it also gives a one-line hint the first time each kind of
// hazard comes up; a hint is shown once ever (stored::kHintsSeen) and goes with "OK" or after a
// few seconds.
//
// The labels are written only when what they say changes, into strings reserved once, so a
// driving frame does not allocate. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/track_features.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"
#include "platform/ui/text_table.h"

namespace sb {
class Image;
class Object;
class PathFollower;
class Text;
}  // namespace sb

namespace game {

class GameManager;

class DriverAids : public sb::Component {
 public:
  static constexpr const char* kTypeName = "DriverAids";
  static void describe(sb::TypeBuilder<DriverAids>& t);

  sb::Ref<GameManager> gameManager;
  sb::Ref<sb::Object> aheadPanel;  // the box behind the three lines below; hidden off the line
  sb::Ref<sb::Text> stationText;
  sb::Ref<sb::Text> limitText;
  sb::Ref<sb::Text> crossingText;
  sb::Ref<sb::Object> junctionPanel;  // holds junctionCue; shown while a junction is near
  sb::Ref<sb::Text> junctionCue;
  sb::Ref<sb::Image> leftButton;  // lit while it must be held
  sb::Ref<sb::Image> rightButton;
  sb::Ref<sb::Object> hintPanel;      // the first levels' hints; inactive in the scene
  sb::Ref<sb::Object> warningSignal;  // raised by the track's speed triggers (their warning)
  sb::Ref<sb::Object> speedWarning;   // what the player sees of it; inactive in the scene
  float rowHeight = 40.0f;            // reference px a line of the box takes
  float boxPadding = 12.0f;           // reference px above the first line and below the last
  sb::Ref<sb::Text> hintText;
  float hintSeconds = 7.0f;   // a hint goes by itself after this long
  float creepSeconds = 3.0f;  // standing this long short of the station says to creep on

  // Puts the shown hint away (its "OK" button).
  void DismissHint();

  void start() override;
  void update() override;

 private:
  // A speed zone: the zone volumes that touch one another, merged.
  struct Zone {
    double from, to;
  };
  bool placeFeatures();
  void showStation(double here, float speed);
  void showLimit(double here);
  void showCrossing(double here);
  void showJunction(double here, float speed);
  void showWarning(double here, float speed);
  void stackLines();
  void clearAids();
  void offerHints(double here, bool moving);
  void light(const sb::Ref<sb::Image>& button, glm::vec3& original, bool& lit, bool on);
  static void showPanel(const sb::Ref<sb::Object>& panel, bool shown);
  static void write(const sb::Ref<sb::Text>& label, const char* line);
  void distance(double metres);
  const char* compose(const char* key, std::initializer_list<sb::TextArg> args);

  sb::PathFollower* follower_ = nullptr;
  std::vector<TrackFeature> features_;
  std::vector<Zone> zones_;
  bool placed_ = false;
  bool hintsHere_ = false;  // the first level of a mode
  float hintShown_ = 0.0f;  // seconds the current hint has been up
  float standing_ = 0.0f;   // seconds the train has stood short of the station
  glm::vec3 leftColour_{1.0f}, rightColour_{1.0f};
  bool leftLit_ = false, rightLit_ = false;
  bool warned_ = false;         // the over-speed warning is up
  bool quiet_ = false;          // lights change without a buzz
  double warnedZoneEnd_ = 0.0;  // where the zone it warns of ends (path metres)
  // The lines as the language writes them, reserved once: a line, its distance, a number.
  std::string line_, distance_, number_;
};

}  // namespace game
