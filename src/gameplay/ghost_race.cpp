/*
 * Records the current drive as samples of time, distance and position, and replays the stored
 * trail of the best run as a ghost engine and wagon. start() gathers the junctions and stop points
 * and loads the ghost's trail. After that update() records first, then, while racing, places the
 * ghost and shows the time gap at each mark the train's nose reaches. The ghost is looked up in
 * two steps, time to distance and distance to position, so both lookups rely on a trail whose
 * times and distances never fall.
 */
#include "gameplay/ghost_race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/look_rotation.h"
#include "gameplay/run_files.h"
#include "platform/core/regular_file.h"
#include "platform/core/world.h"
#include "platform/path/path_follower.h"
#include "platform/services/services_module.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/rules.h"
#include "state/stored_keys.h"

namespace game {

namespace {

constexpr float kSampleSeconds = 0.25f;
// 7200 samples. The same figure caps record() and is the largest count readTrail() accepts, so a
// full trail can still be read back.
constexpr size_t kReservedSamples = 4 * 60 * 30;  // half an hour of driving
// Four characters with no terminating zero, so the length has to be passed wherever this is used.
constexpr char kMagic[4] = {'S', 'B', 'G', 'H'};
// A trail file: the magic, the count, five floats a sample.
constexpr size_t kTrailBytes = 8 + kReservedSamples * 20;

void setActive(const sb::Ref<sb::Object>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// Packs the recorded trail in the layout readTrail() checks. The count and floats are copied as
// they lie in memory, so the byte order is the machine's own. Two samples give 8 + 2 * 20 = 48
// bytes.
std::string GhostRace::trailBytes() const {
  const auto n = static_cast<uint32_t>(trail_.size());
  std::string out(kMagic, 4);
  out.append(reinterpret_cast<const char*>(&n), 4);
  for (const Sample& s : trail_) {
    const float f[5] = {s.seconds, s.metres, s.at.x, s.at.y, s.at.z};
    out.append(reinterpret_cast<const char*>(f), sizeof f);
  }
  return out;
}

// False means `out` must not be used: a bad sample halfway through leaves the earlier ones in it,
// which is why start() clears the list after a failure.
bool GhostRace::readTrail(const std::string& path, std::vector<Sample>& out, bool* notAFile) {
  std::string b, why;
  if (!sb::readOwnFile(path, kTrailBytes, b, why, notAFile)) return false;
  uint32_t n = 0;
  if (b.size() < 8 || std::memcmp(b.data(), kMagic, 4) != 0) return false;
  std::memcpy(&n, b.data() + 4, 4);
  // At least two samples are required, and the size must match the count exactly, so the copies
  // below stay inside the buffer.
  if (n < 2 || n > kReservedSamples || b.size() != 8 + size_t{n} * 20) return false;
  out.clear();
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    float f[5];
    std::memcpy(f, b.data() + 8 + size_t{i} * 20, sizeof f);
    // Has to come before the order check: comparisons with NaN are false, so a NaN would pass it.
    for (float v : f)
      if (!std::isfinite(v)) return false;
    // Time and distance only go forward along a trail.
    if (i > 0 && (f[0] < out.back().seconds || f[1] < out.back().metres)) return false;
    out.push_back({f[0], f[1], {f[2], f[3], f[4]}});
  }
  return true;
}

void GhostRace::start() {
  trail_.reserve(kReservedSamples);
  startTime_ = world().time();
  const sb::Store& store = world().store();
  GameManager* gm = gameManager.get();
  sb::PathFollower* follower = gm ? gm->engineFollower("GhostRace") : nullptr;
  if (follower && follower->path())
    if (LevelLines* level = gm->currentLevel("GhostRace"))
      for (const TrackFeature& f : placeTrackFeatures(*follower->path(), level->object()))
        if (f.kind == TrackFeature::Kind::Junction || f.kind == TrackFeature::Kind::StopPoint)
          marks_.push_back(f);
  const auto* services = world().module<sb::ServicesModule>();
  const bool city = store.getInt(stored::kCityMode) == 1;
  const int32_t level = store.getInt(city ? stored::kCityLevel : stored::kForestLevel);
  // A stored value of 1 turns the ghost off. Returning here leaves ghost_ empty, but update()
  // still records the drive.
  if (store.getInt(stored::kGhost) == 1 || !services || services->saveDir().empty()) return;
  const std::string file = bestTrailFile(services->saveDir(), runName(city, level));
  bool notAFile = false;
  if (!readTrail(file, ghost_, &notAFile)) {
    ghost_.clear();
    if (notAFile) {
      const std::string what = sb::notAnOwnFile(file);
      const std::string aside = sb::setAside(file);
      world().log().write("ghost: " + file + " is " + what + "; " +
                          (aside.empty() ? "left as it is" : "kept aside as " + aside) +
                          ", no ghost this run");
    }
    return;
  }
  // Puts the models in place before the first update.
  driveGhost(0.0f);
}

void GhostRace::update() {
  const auto seconds = static_cast<float>(world().time() - startTime_);
  record(seconds);
  if (!racing()) return;
  driveGhost(seconds);
  markFeatures(seconds);
  if (shownFor_ >= 0.0f) {
    shownFor_ += world().deltaTime();
    if (shownFor_ > showSeconds) {
      setActive(timeBox, false);
      shownFor_ = -1.0f;
    }
  }
}

void GhostRace::record(float seconds) {
  // The small tolerance accepts a frame that lands a rounding error short of the sample time.
  // nextSample_ advances by fixed steps, not from the current time, so after a long frame the
  // following frames each add a sample until it has caught up.
  if (seconds + 1e-4f < nextSample_ || trail_.size() >= kReservedSamples) return;
  GameManager* gm = gameManager.get();
  sb::Object* engine = gm ? gm->engine("GhostRace") : nullptr;
  const sb::PathFollower* follower = gm ? gm->engineFollower("GhostRace") : nullptr;
  if (!engine || !follower) return;
  // Off the line (a wrong turn, a derailment) the trail ends where the line was left.
  const auto metres = static_cast<float>(follower->distance());
  if (!trail_.empty() && metres < trail_.back().metres) return;
  trail_.push_back({seconds, metres, engine->transform().position()});
  nextSample_ += kSampleSeconds;
}

// Finds the two samples around a distance and the share of the way between them; ghost_ must not
// be empty. With samples at 10 m and 14 m, 11 m gives t = 0.25. Distances outside the trail give
// the first or last sample twice.
GhostRace::Between GhostRace::betweenAt(float metres) const {
  auto it = std::lower_bound(ghost_.begin(), ghost_.end(), metres,
                             [](const Sample& s, float m) { return s.metres < m; });
  if (it == ghost_.begin()) return {&*it, &*it, 0.0f};
  if (it == ghost_.end()) return {&ghost_.back(), &ghost_.back(), 0.0f};
  const Sample& b = *it;
  const Sample& a = *(it - 1);
  const float span = b.metres - a.metres;
  return {&a, &b, span > 0.0f ? (metres - a.metres) / span : 0.0f};
}

glm::vec3 GhostRace::ghostAt(float metres) const {
  const Between w = betweenAt(metres);
  return w.a->at + (w.b->at - w.a->at) * w.t;
}

// Where the ghost stood still, several samples share one distance and the search finds the first,
// so this is its arrival time. Up to 0.5 m past the end the last time is returned; beyond that -1
// says the ghost never got there.
float GhostRace::ghostSecondsAt(float metres) const {
  if (metres > ghost_.back().metres + 0.5f) return -1.0f;
  const Between w = betweenAt(metres);
  return w.a->seconds + (w.b->seconds - w.a->seconds) * w.t;
}

void GhostRace::driveGhost(float seconds) {
  // Where the best run's engine was at this time of its run, by its trail's times.
  auto it = std::lower_bound(ghost_.begin(), ghost_.end(), seconds,
                             [](const Sample& s, float t) { return s.seconds < t; });
  // After the trail's last time the ghost stays at its final distance.
  float metres = ghost_.back().metres;
  if (it == ghost_.begin()) {
    metres = it->metres;
  } else if (it != ghost_.end()) {
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.seconds - a.seconds;
    // With samples at 10.0 s, 100 m and 10.25 s, 104 m, a time of 10.1 s gives 100 + 4 * 0.4 =
    // 101.6 m.
    metres = a.metres + (b.metres - a.metres) * (span > 0.0f ? (seconds - a.seconds) / span : 0.0f);
  }
  auto place = [this](const sb::Ref<sb::Object>& model, float m) {
    if (!model) return;
    const glm::vec3 at = ghostAt(m);
    // The heading is the chord from 2 m behind to 2 m ahead, with its height dropped below so the
    // model stays level.
    const glm::vec3 ahead = ghostAt(m + 2.0f) - ghostAt(m - 2.0f);
    model->transform().setPosition(at);
    if (auto r = lookRotation(glm::vec3(ahead.x, 0.0f, ahead.z)))
      model->transform().setRotation(*r);
  };
  place(ghostEngine, metres);
  // Until the ghost has covered wagonGap, this falls before the first sample and the wagon waits
  // there.
  place(ghostWagon, metres - wagonGap);
  // Where it stands on the player's own train (at the start of every retry, and all along the
  // replay of the best run itself) it would only cover it: it shows once the two runs part.
  GameManager* gm = gameManager.get();
  const sb::PathFollower* follower = gm ? gm->engineFollower("GhostRace") : nullptr;
  const bool apart =
      !follower || std::fabs(metres - static_cast<float>(follower->distance())) >= apartMetres;
  setActive(ghostEngine, apart);
  setActive(ghostWagon, apart);
}

void GhostRace::markFeatures(float seconds) {
  GameManager* gm = gameManager.get();
  const sb::PathFollower* follower = gm ? gm->engineFollower("GhostRace") : nullptr;
  if (!follower) return;
  const auto metres = static_cast<float>(follower->distance());
  while (nextMark_ < marks_.size() &&
         metres + noseMetres >= static_cast<float>(marks_[nextMark_].from)) {
    const float ghostSeconds =
        ghostSecondsAt(static_cast<float>(marks_[nextMark_].from) - noseMetres);
    const bool station = marks_[nextMark_].kind == TrackFeature::Kind::StopPoint;
    // Advanced before the skips below, so each mark is judged once whatever the outcome.
    ++nextMark_;
    if (ghostSeconds < 0.0f) continue;  // the best run never came this far on the line
    // A run that fails here (too fast at the station, over the same limit the stop's rule
    // keeps) or has already failed is neither praised nor blamed: its banner says what went wrong.
    if (!gm->mishap().empty() || (station && follower->followSpeed() > rules::kSpeedZoneLimit)) {
      setActive(timeBox, false);
      shownFor_ = -1.0f;
      continue;
    }
    // Both times are taken with the nose at the mark. Ghost 62.0 s against 60.5 s now gives 1.5,
    // the player ahead; a tie counts as ahead too.
    const float ahead = ghostSeconds - seconds;
    sb::Texts& texts = sb::texts(world());
    const std::string by = texts.decimal(std::fabs(ahead), 1);
    mark_ = texts.format(ahead >= 0.0f ? "ghost_ahead" : "ghost_behind", {{"seconds", by}});
    if (timeText) {
      timeText->text = mark_;
      timeText->color =
          ahead >= 0.0f ? glm::vec3(0.45f, 1.0f, 0.55f) : glm::vec3(1.0f, 0.55f, 0.45f);
    }
    setActive(timeBox, true);
    shownFor_ = 0.0f;
  }
}

// Registers the fields by name. Run state such as trail_, ghost_ and nextMark_ stays out, as it
// belongs to a single run.
void GhostRace::describe(sb::TypeBuilder<GhostRace>& t) {
  t.field("gameManager", &GhostRace::gameManager);
  t.field("ghostEngine", &GhostRace::ghostEngine);
  t.field("ghostWagon", &GhostRace::ghostWagon);
  t.field("timeBox", &GhostRace::timeBox);
  t.field("timeText", &GhostRace::timeText);
  t.field("wagonGap", &GhostRace::wagonGap);
  t.field("showSeconds", &GhostRace::showSeconds);
  t.field("noseMetres", &GhostRace::noseMetres);
  t.field("apartMetres", &GhostRace::apartMetres);
}

}  // namespace game
