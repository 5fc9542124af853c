#pragma once
// GhostRace: the race against the best run of the level. Every run leaves a trail: where the
// engine was along the line, every quarter of a second of game time. The best completed run's
// trail is kept beside its journal (replays/best-<run>.ghost, written with it); in a later run of
// the level a see-through ghost train drives it on the same line, and as the player's train
// reaches each junction and the stop point the HUD says how far ahead of it or behind it the
// player is, in seconds (not in a run that has failed). The ghost is only drawn: it has no
// collider and touches nothing, and it is hidden while it stands on the player's own train (the
// start of a retry, a replay of the best run itself).
// Switched off by stored::kGhost = 1 (the settings' GHOST switch).
//
// The trail is recorded into room reserved at start-up: no allocation while driving.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gameplay/track_features.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Object;
class Text;
}  // namespace sb

namespace game {

class GameManager;

class GhostRace : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GhostRace";
  static void describe(sb::TypeBuilder<GhostRace>& t);

  sb::Ref<GameManager> gameManager;
  sb::Ref<sb::Object> ghostEngine;  // see-through models, inactive in the scene
  sb::Ref<sb::Object> ghostWagon;
  sb::Ref<sb::Object> timeBox;  // the ahead/behind line, inactive in the scene
  sb::Ref<sb::Text> timeText;
  float wagonGap = 13.0f;     // metres from the ghost engine's centre to its wagon's
  float showSeconds = 3.0f;   // how long the ahead/behind line stays
  float noseMetres = 6.0f;    // the engine's nose ahead of its centre: a place is met by the nose
  float apartMetres = 30.0f;  // closer than this to the player's engine the ghost is not drawn

  // One point of a trail: game seconds since the run began, metres along the line, where.
  struct Sample {
    float seconds = 0, metres = 0;
    glm::vec3 at{0.0f};
  };
  const std::vector<Sample>& trail() const { return trail_; }
  bool racing() const { return !ghost_.empty(); }
  // The last line shown ("1.4 s ahead"), "" before any.
  const std::string& lastMark() const { return mark_; }

  // A trail file's bytes: kept with the best run's journal (gameplay/run_journal.h), read at the
  // start of a later run. readTrail is false for a file that is not a trail (it is then not
  // raced), with `notAFile` set when what stands at the path is no file at all (a folder, a pipe,
  // a link: see core/regular_file.h).
  std::string trailBytes() const;
  static bool readTrail(const std::string& path, std::vector<Sample>& out,
                        bool* notAFile = nullptr);

  void start() override;
  void update() override;

 private:
  void record(float seconds);
  void driveGhost(float seconds);
  void markFeatures(float seconds);
  // The two trail samples around `metres` along the line, and how far from the first.
  struct Between {
    const Sample* a;
    const Sample* b;
    float t;
  };
  Between betweenAt(float metres) const;
  // The ghost's place `metres` along its trail, by its trail's distances.
  glm::vec3 ghostAt(float metres) const;
  // When the ghost passed `metres` along the line; < 0 when it never did.
  float ghostSecondsAt(float metres) const;

  std::vector<Sample> trail_;        // this run's
  std::vector<Sample> ghost_;        // the best run's
  std::vector<TrackFeature> marks_;  // junctions and the stop point, in order along the line
  size_t nextMark_ = 0;
  double startTime_ = 0.0;
  float nextSample_ = 0.0f;
  float shownFor_ = -1.0f;
  std::string mark_;
};

}  // namespace game
