/*
 * Boots the game in a window, puts a chosen train on a chosen level, and turns the drawn frame
 * into pictures and pixel positions that a test can measure. The Drive constructor fixes the order
 * (start, window size, stored choices, scene, settling frames), and the later calls work through
 * the GameManager it finds last. A test can then run the train up to a feature, shoot the frame,
 * shoot it again through without(), and compare the two with difference() at the pixels
 * View::project gives.
 */
#include "drive_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "game.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/slider.h"

#include "window_shot.h"

namespace smoke {

std::filesystem::path picturesIn(const std::string& folder) {
  const char* env = std::getenv("SB_SMOKE_OUT");
  return std::filesystem::path(env ? env : "shots") / folder;
}

Picture shoot(sb::App& app, const std::filesystem::path& png) {
  std::filesystem::create_directories(png.parent_path());
  std::string error;
  Picture p;
  EXPECT_TRUE(app.screenshot(png.string(), error)) << error;
  EXPECT_TRUE(readPicture(png.string(), p)) << png;
  return p;
}

int difference(const Picture& a, const Picture& b, int x, int y) {
  // Rows run top down with three bytes a pixel: x 10, y 2 in a picture 1280 wide starts at byte (2
  // * 1280 + 10) * 3 = 7710. Both pictures are read at this index, so x and y must lie inside
  // them.
  const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
  return d;
}

View::View(sb::App& app, int w, int h) : width(w), height(h) {
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  const sb::Object* o = gm ? gm->mainCamera.get() : nullptr;
  const sb::Camera* cam = o ? o->getComponent<sb::Camera>() : nullptr;
  // Without a camera the matrix stays the identity and the eye the origin.
  if (!cam) return;
  const sb::Transform& t = cam->transform();
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  eye = t.position();
  viewProjection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView(aspect)), aspect,
                                         cam->nearPlane, cam->farPlane) *
                   glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
}

std::optional<glm::vec2> View::project(glm::vec3 world) const {
  const glm::vec4 c = viewProjection * glm::vec4(world, 1.0f);
  // In this projection w is the depth ahead of the eye. Points behind it would come out mirrored,
  // and a w near zero would blow up the division.
  if (c.w <= 0.1f) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(c) / c.w;
  // The y axis flips: at 1280 by 720, ndc (0.5, 0.5) lands on pixel (960, 180).
  return glm::vec2((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height);
}

bool drawnBounds(const sb::Object& o, glm::vec3& lo, glm::vec3& hi, bool found) {
  if (!o.activeInHierarchy()) return found;
  for (const auto& c : o.components()) {
    glm::vec3 a, b;
    if (!c->localBounds(a, b)) continue;
    const glm::mat4 m = o.transform().localToWorld();
    // The bits of k pick the corner, 5 being (b.x, a.y, b.z). All eight are needed because a
    // rotated box can reach furthest at any of them.
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 p(m * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1));
      // The first corner replaces lo and hi, so callers may pass them unset, but they hold a box
      // only when the result is true.
      lo = found ? glm::min(lo, p) : p;
      hi = found ? glm::max(hi, p) : p;
      found = true;
    }
  }
  for (const sb::Object* child : o.children()) found = drawnBounds(*child, lo, hi, found);
  return found;
}

float Rect::area() const {
  // The clamps give a box with no projected corner, still 1e9 to -1e9, zero area instead of the
  // product of two negatives.
  return std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f);
}

Rect screenBox(const View& v, glm::vec3 lo, glm::vec3 hi) {
  Rect r;
  for (int k = 0; k < 8; ++k)
    if (auto p = v.project({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z})) {
      r.lo = glm::min(r.lo, *p);
      r.hi = glm::max(r.hi, *p);
    }
  return r;
}

double shareOnScreen(const View& v, const Rect& r) {
  Rect in = r;
  in.lo = glm::max(in.lo, glm::vec2(0));
  // A box wholly off screen turns inside out here and counts as 0; one 100 px wide with 20 px past
  // the left edge gives 0.8.
  in.hi = glm::min(in.hi, glm::vec2(v.width, v.height));
  return r.area() > 0 ? in.area() / r.area() : 0.0;
}

void findNamed(sb::Object& o, const std::string& name, std::vector<sb::Object*>& out) {
  // The root itself can match, and out is added to, not cleared.
  if (o.name() == name) out.push_back(&o);
  for (sb::Object* c : o.children()) findNamed(*c, name, out);
}

Drive::Drive(int train, glm::ivec2 size, const std::string& mode, int level, int tier)
    : train_(train) {
  const std::filesystem::path save =
      picturesIn("views") / ("save-" + mode + std::to_string(level) + "-" + std::to_string(train));
  // Wiped before the app starts, so no progress or settings from an earlier run carry over.
  std::filesystem::remove_all(save);
  sb::Options options;
  options.saveDir = save.string();
  app_ = std::make_unique<sb::App>(options, game::hooks());
  std::string error;
  EXPECT_TRUE(app_->start(error)) << error;
  EXPECT_TRUE(drawOnlyPictures(*app_, error)) << error;
  EXPECT_TRUE(sizeWindow(*app_, size, error)) << error;
  const std::string other = mode == "City" ? "Forest" : "City";
  // Stored before the scene loads, with the other mode set to 0 so that just one is on.
  for (const auto& [k, v] : {std::pair{mode + "Mode", 1},
                             {other + "Mode", 0},
                             {mode + "Level", level},
                             {std::string("Train"), train},
                             {std::string("HintsSeen"), 0xff}})
    app_->world().store().setInt(k, v);
  if (tier > 0) {
    app_->world().store().setInt("Graphics", tier);
    app_->world().store().setInt("GraphicsPicked", 1);  // the automatic choice leaves it alone
  }
  EXPECT_TRUE(app_->world().loadSceneNow("GamePlay", &error)) << error;
  frames(*app_, 120);
  // Looked up after the load, since this raw pointer belongs to the world app_ owns.
  gm_ = app_->world().findObjectOfType<game::GameManager>();
}

View Drive::view() {
  const glm::ivec2 size = app_->world().module<sb::RenderModule>()->window()->drawableSize();
  return View(*app_, size.x, size.y);
}

sb::Object& Drive::engine() {
  return *gm_->engine("view test");
}

sb::PathFollower& Drive::follower() {
  return *gm_->engineFollower("view test");
}

sb::Object& Drive::level() {
  return gm_->currentLevel("view test")->object();
}

std::optional<double> Drive::featureAt(game::TrackFeature::Kind kind) {
  for (const auto& feature : game::placeTrackFeatures(*follower().path(), level()))
    if (feature.kind == kind) return feature.from;
  return std::nullopt;
}

void Drive::runUpTo(game::TrackFeature::Kind kind, double metres, float speed, float seconds) {
  sb::PathFollower& f = follower();
  // The run-up is added to the distance: for a feature at 1000 m, 160 m before it at 16 m/s for 5
  // s, the train starts at 760 m and ends near 840 m. Without such a feature it runs from where it
  // stands.
  if (const auto at = featureAt(kind))
    f.setStartPosition(f.path()->fractionAt(*at - metres - speed * seconds));
  gm_->trainSlider->setValue(speed);
  f.setFollowSpeed(speed);
  frames(*app_, static_cast<int>(seconds * 60));
}

std::vector<sb::Object*> Drive::wagons() {
  const std::vector<sb::Ref<sb::Object>>* lists[4] = {&gm_->train1Dabba, &gm_->train2Dabba,
                                                      &gm_->train3Dabba, &gm_->train4Dabba};
  std::vector<sb::Object*> out;
  // train_ indexes the four lists, so it must be 0 to 3.
  for (const auto& w : *lists[train_])
    if (w.get()) out.push_back(w.get());
  return out;
}

Picture Drive::without(const std::vector<sb::Object*>& objects, const std::filesystem::path& png) {
  for (sb::Object* o : objects) o->setActive(false);
  Picture p = shoot(*app_, png);
  // Everything passed in ends up active, so pass only objects that were active before.
  for (sb::Object* o : objects) o->setActive(true);
  return p;
}

}  // namespace smoke
