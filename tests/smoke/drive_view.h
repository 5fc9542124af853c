#pragma once
// What the driving-view tests share (chase_view_test.cpp, road_view_test.cpp): a level started in
// a real window of a given size, the train put anywhere along its line, the frame photographed
// (again with some objects hidden), and world points projected into the picture as the renderer
// projects them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "gameplay/track_features.h"
#include "legibility.h"
#include "platform/app/app.h"

namespace sb {
class Object;
class PathFollower;
}  // namespace sb

namespace game {
class GameManager;
}

namespace smoke {

// Where a test's pictures go: $SB_SMOKE_OUT (else ./shots), then `folder`.
std::filesystem::path picturesIn(const std::string& folder);

// The frame as drawn now, saved as `png` and read back (empty when either fails, with a test
// failure).
Picture shoot(sb::App& app, const std::filesystem::path& png);

// The largest channel difference at a pixel of two pictures of the same size.
int difference(const Picture& a, const Picture& b, int x, int y);

// The drawing camera's view and projection, as the renderer makes them.
struct View {
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  int width = 0, height = 0;

  View(sb::App& app, int w, int h);
  // Pixel (top-down) of a world point in front of the eye; none behind it.
  std::optional<glm::vec2> project(glm::vec3 world) const;
  bool inside(glm::vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
};

// The world box of an object and everything under it that is drawn.
bool drawnBounds(const sb::Object& o, glm::vec3& lo, glm::vec3& hi, bool found = false);

// The screen rectangle of a world box (corners behind the eye are left out).
struct Rect {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  float area() const;
};
Rect screenBox(const View& v, glm::vec3 lo, glm::vec3 hi);
// The share of `r` inside the picture.
double shareOnScreen(const View& v, const Rect& r);

// Objects named `name` anywhere under `o`.
void findNamed(sb::Object& o, const std::string& name, std::vector<sb::Object*>& out);

// A level being driven in a window of `size` px: "City" or "Forest", level 1 to 10, train 0 to 3,
// at quality tier `tier` as the settings store it (1 Low to 3 High; 0 leaves the game's own
// choice), with the first level's hints counted as seen (their panels would stand over the
// engine).
class Drive {
 public:
  Drive(int train, glm::ivec2 size, const std::string& mode = "City", int level = 1, int tier = 0);
  sb::App& app() { return *app_; }
  game::GameManager& gm() { return *gm_; }
  // The view of the window's size now (a test may resize it).
  View view();
  sb::Object& engine();
  sb::PathFollower& follower();
  sb::Object& level();

  // Runs at `speed` m/s for `seconds`, from `metres` before the level's first feature of `kind`.
  void runUpTo(game::TrackFeature::Kind kind, double metres, float speed, float seconds);
  // Where the level's first feature of `kind` begins, in metres along the line; none without one.
  std::optional<double> featureAt(game::TrackFeature::Kind kind);

  // The train's wagons, front first.
  std::vector<sb::Object*> wagons();

  // Draws the frame again with `objects` hidden.
  Picture without(const std::vector<sb::Object*>& objects, const std::filesystem::path& png);

 private:
  int train_;
  std::unique_ptr<sb::App> app_;
  game::GameManager* gm_ = nullptr;
};

}  // namespace smoke
