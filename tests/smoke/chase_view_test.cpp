// What the driving cameras show, in a real window: for every train, the chase view on the move
// keeps the line ahead clear of its smoke (the track from 50 to 400 m ahead, a crossing's
// barriers, a junction's wrong branch), frames the engine, and no coach's roof fills the lower
// third of the picture; after a wrong turn the mishap camera keeps the train in view; a hard brake
// throws dust. Pictures
// are compared with the smoke, or the train, hidden for one more drawing of the same frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/level_watch.h"
#include "gameplay/track_features.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_module.h"
#include "platform/ui/slider.h"

#include "legibility.h"
#include "window_shot.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

const std::filesystem::path kOut = [] {
  const char* env = std::getenv("SB_SMOKE_OUT");
  return std::filesystem::path(env ? env : "shots") / "views";
}();

void frames(sb::App& app, int n) {
  for (int i = 0; i < n; ++i) app.world().frame(1.0f / 60.0f);
}

smoke::Picture shoot(sb::App& app, const std::string& name) {
  std::filesystem::create_directories(kOut);
  const std::string png = (kOut / (name + ".png")).string();
  std::string error;
  smoke::Picture p;
  EXPECT_TRUE(app.screenshot(png, error)) << error;
  int n = 0;
  unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &n, 3);
  if (data) p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

// The largest channel difference at a pixel of two pictures of the same size.
int difference(const smoke::Picture& a, const smoke::Picture& b, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
  int d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
  return d;
}

// The drawing camera's view and projection, as the renderer makes them.
struct View {
  glm::mat4 viewProjection{1.0f};
  int width = 0, height = 0;

  explicit View(sb::App& app, int w, int h) : width(w), height(h) {
    auto* gm = app.world().findObjectOfType<game::GameManager>();
    const sb::Object* o = gm ? gm->mainCamera.get() : nullptr;
    const sb::Camera* cam = o ? o->getComponent<sb::Camera>() : nullptr;
    if (!cam) return;
    const sb::Transform& t = cam->transform();
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    viewProjection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView(aspect)), aspect,
                                           cam->nearPlane, cam->farPlane) *
                     glm::lookAtLH(t.position(), t.position() + t.forward(), t.up());
  }
  // Pixel (top-down) of a world point in front of the eye; none behind it.
  std::optional<glm::vec2> project(glm::vec3 world) const {
    const glm::vec4 c = viewProjection * glm::vec4(world, 1.0f);
    if (c.w <= 0.1f) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height);
  }
  bool inside(glm::vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
};

// The world box of an object and everything under it that is drawn.
bool drawnBounds(const sb::Object& o, glm::vec3& lo, glm::vec3& hi, bool found = false) {
  if (!o.activeInHierarchy()) return found;
  for (const auto& c : o.components()) {
    glm::vec3 a, b;
    if (!c->localBounds(a, b)) continue;
    const glm::mat4 m = o.transform().localToWorld();
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 p(m * glm::vec4(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z, 1));
      lo = found ? glm::min(lo, p) : p;
      hi = found ? glm::max(hi, p) : p;
      found = true;
    }
  }
  for (const sb::Object* child : o.children()) found = drawnBounds(*child, lo, hi, found);
  return found;
}

// The screen rectangle of a world box (corners behind the eye are left out).
struct Rect {
  glm::vec2 lo{1e9f}, hi{-1e9f};
  float area() const { return std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f); }
};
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
  in.hi = glm::min(in.hi, glm::vec2(v.width, v.height));
  return r.area() > 0 ? in.area() / r.area() : 0.0;
}

// Objects named `name` anywhere under `o`.
void findNamed(sb::Object& o, const std::string& name, std::vector<sb::Object*>& out) {
  if (o.name() == name) out.push_back(&o);
  for (sb::Object* c : o.children()) findNamed(*c, name, out);
}

class Drive {
 public:
  Drive(int train, glm::ivec2 size) : train_(train) {
    const std::filesystem::path save = kOut / ("save-" + std::to_string(train));
    std::filesystem::remove_all(save);
    sb::Options options;
    options.saveDir = save.string();
    app_ = std::make_unique<sb::App>(options, game::hooks());
    std::string error;
    EXPECT_TRUE(app_->start(error)) << error;
    EXPECT_TRUE(smoke::drawOnlyPictures(*app_, error)) << error;
    sb::Window* window = app_->world().module<sb::RenderModule>()->window();
    window->setSize(size);
    for (int i = 0; i < 200 && window->drawableSize() != size; ++i) frames(*app_, 1);
    size_ = window->drawableSize();
    // The first level's hints counted as seen: their panels would stand over the engine, and the
    // pictures are of the camera's framing, not of the overlay.
    for (const auto& [k, v] :
         {std::pair{"CityMode", 1}, {"CityLevel", 1}, {"Train", train}, {"HintsSeen", 0xff}})
      app_->world().store().setInt(k, v);
    EXPECT_TRUE(app_->world().loadSceneNow("GamePlay", &error)) << error;
    frames(*app_, 120);
    gm_ = app_->world().findObjectOfType<game::GameManager>();
  }
  sb::App& app() { return *app_; }
  game::GameManager& gm() { return *gm_; }
  View view() { return View(*app_, size_.x, size_.y); }
  sb::Object& engine() { return *gm_->engine("view test"); }
  sb::PathFollower& follower() { return *gm_->engineFollower("view test"); }

  // Runs at `speed` m/s for `seconds`, from `metres` before the level's first feature of `kind`.
  void runUpTo(game::TrackFeature::Kind kind, double metres, float speed, float seconds) {
    sb::PathFollower& f = follower();
    game::LevelLines* level = gm_->currentLevel("view test");
    for (const auto& feature : game::placeTrackFeatures(*f.path(), level->object()))
      if (feature.kind == kind) {
        f.setStartPosition(f.path()->fractionAt(feature.from - metres - speed * seconds));
        break;
      }
    gm_->trainSlider->setValue(speed);
    f.setFollowSpeed(speed);
    frames(*app_, static_cast<int>(seconds * 60));
  }

  // The train's wagons, front first.
  std::vector<sb::Object*> wagons() {
    const std::vector<sb::Ref<sb::Object>>* lists[4] = {&gm_->train1Dabba, &gm_->train2Dabba,
                                                        &gm_->train3Dabba, &gm_->train4Dabba};
    std::vector<sb::Object*> out;
    for (const auto& w : *lists[train_])
      if (w.get()) out.push_back(w.get());
    return out;
  }

  // Points the player watches ahead: the track 50 to 400 m on, the barriers and wrong branches
  // within 400 m.
  std::vector<glm::vec3> lineAhead() {
    std::vector<glm::vec3> points;
    const sb::Path& path = *follower().path();
    const glm::vec3 at = engine().transform().position();
    const double here = path.distanceAt(path.nearestFraction(at));
    for (double d = 50; d <= 400 && here + d < path.length(); d += 5)
      points.push_back(path.positionAtDistance(here + d) + glm::vec3(0, 0.3f, 0));
    game::LevelLines* level = gm_->currentLevel("view test");
    const auto near = [&](glm::vec3 p) { return glm::distance(p, at) < 400.0f; };
    for (sb::Object* barrier : {level->cross1.get(), level->cross2.get()}) {
      glm::vec3 lo, hi;
      if (barrier && drawnBounds(*barrier, lo, hi))
        for (float s : {0.2f, 0.5f, 0.8f})
          if (near(lo + (hi - lo) * s)) points.push_back(lo + (hi - lo) * s);
    }
    std::vector<sb::Object*> branches;
    findNamed(level->object(), "WrongBranch", branches);
    for (sb::Object* b : branches)
      if (auto* p = b->getComponent<sb::Path>())
        for (double d = 0; d < p->length(); d += 10)
          if (near(p->positionAtDistance(d))) points.push_back(p->positionAtDistance(d));
    return points;
  }

  // Draws the frame again with `objects` hidden.
  smoke::Picture without(const std::vector<sb::Object*>& objects, const std::string& name) {
    for (sb::Object* o : objects) o->setActive(false);
    smoke::Picture p = shoot(*app_, name);
    for (sb::Object* o : objects) o->setActive(true);
    return p;
  }

 private:
  int train_;
  glm::ivec2 size_{0};
  std::unique_ptr<sb::App> app_;
  game::GameManager* gm_ = nullptr;
};

struct Place {
  const char* name;
  game::TrackFeature::Kind kind;
  double metres;  // before the feature
};

class ChaseView : public ::testing::TestWithParam<int> {};

TEST_P(ChaseView, TheSmokeLeavesTheLineAheadClear) {
  const int train = GetParam();
  Drive drive(train, {1280, 720});
  for (const Place& place : {Place{"junction", game::TrackFeature::Kind::Junction, 160.0},
                             Place{"crossing", game::TrackFeature::Kind::CrossingStop, 120.0}}) {
    drive.runUpTo(place.kind, place.metres, 16.0f, 5.0f);
    const std::string name = "chase" + std::to_string(train) + "-" + place.name;
    const smoke::Picture with = shoot(drive.app(), name);
    std::vector<sb::Object*> smoke;
    findNamed(drive.engine(), "Smoke", smoke);
    const smoke::Picture bare = drive.without(smoke, name + "-nosmoke");
    const View v = drive.view();
    size_t seen = 0, covered = 0;
    for (const glm::vec3& p : drive.lineAhead()) {
      const auto px = v.project(p);
      if (!px || !v.inside(*px)) continue;
      ++seen;
      if (difference(with, bare, int(px->x), int(px->y)) > 40) ++covered;
    }
    EXPECT_GE(seen, 20u) << name << ": the line ahead is out of the picture";
    EXPECT_LE(static_cast<double>(covered), 0.03 * static_cast<double>(seen))
        << name << ": " << covered << " of " << seen << " points of the line ahead are covered";
  }
}

// The engine reads as the subject of the picture: it covers at least a quarter as much of it as
// all the coaches behind it, and the coaches cover little of its lower third (the picture drawn
// again without the engine's parts, then without the coaches, tells whose pixels are whose).
TEST_P(ChaseView, FramesTheEngineWithNoRoofFillingTheLowerThird) {
  const int train = GetParam();
  Drive drive(train, {1280, 720});
  drive.runUpTo(game::TrackFeature::Kind::Junction, 200.0, 16.0f, 4.0f);
  const std::string name = "frame" + std::to_string(train);
  const smoke::Picture with = shoot(drive.app(), name);
  const View v = drive.view();
  glm::vec3 lo, hi;
  ASSERT_TRUE(drawnBounds(drive.engine(), lo, hi));
  EXPECT_GE(shareOnScreen(v, screenBox(v, lo, hi)), 0.95) << name << ": the engine is cut off";
  std::vector<sb::Object*> parts;  // the engine's, not the camera riding on it
  for (sb::Object* o : drive.engine().children())
    if (o != drive.gm().mainCamera.get()) parts.push_back(o);
  const smoke::Picture noEngine = drive.without(parts, name + "-noengine");
  const std::vector<sb::Object*> wagons = drive.wagons();
  ASSERT_FALSE(wagons.empty());
  const smoke::Picture noWagons = drive.without(wagons, name + "-nowagons");
  size_t engine = 0, coaches = 0, roof = 0, lowerThird = 0;
  for (int y = 0; y < v.height; y += 2)
    for (int x = 0; x < v.width; x += 2) {
      const bool coach = difference(with, noWagons, x, y) > 24;
      engine += difference(with, noEngine, x, y) > 24;
      coaches += coach;
      if (y >= v.height * 2 / 3) {
        ++lowerThird;
        roof += coach;
      }
    }
  EXPECT_GE(4 * engine, coaches) << name << ": a small engine far ahead of the coaches (" << engine
                                 << " pixels to their " << coaches << ")";
  EXPECT_LE(static_cast<double>(roof), 0.15 * static_cast<double>(lowerThird))
      << name << ": the coaches fill " << 100 * roof / lowerThird << " % of the lower third";
}

INSTANTIATE_TEST_SUITE_P(EveryTrain, ChaseView, ::testing::Range(0, 4));

TEST(MishapView, AWrongTurnKeepsTheTrainInView) {
  Drive drive(0, {1280, 720});
  drive.gm().trainSlider->setValue(16.0f);
  auto* watch = drive.app().world().findObjectOfType<game::LevelWatch>();
  ASSERT_NE(watch, nullptr);
  for (int i = 0; i < 60 * 120 && watch->shown().empty(); ++i) frames(drive.app(), 1);
  ASSERT_FALSE(watch->shown().empty());
  frames(drive.app(), 100);
  const smoke::Picture with = shoot(drive.app(), "mishap");
  std::vector<sb::Object*> train = drive.wagons();
  train.push_back(&drive.engine());
  const smoke::Picture bare = drive.without(train, "mishap-notrain");
  const View v = drive.view();
  glm::vec3 lo, hi;
  ASSERT_TRUE(drawnBounds(drive.engine(), lo, hi));
  const Rect box = screenBox(v, lo, hi);
  EXPECT_GE(shareOnScreen(v, box), 0.8) << "the engine is out of the mishap view";
  // Unoccluded: most of the engine's box changes when the train is hidden.
  size_t changed = 0, all = 0;
  for (int y = std::max(int(box.lo.y), 0); y < std::min(int(box.hi.y), v.height); ++y)
    for (int x = std::max(int(box.lo.x), 0); x < std::min(int(box.hi.x), v.width); ++x, ++all)
      if (difference(with, bare, x, y) > 24) ++changed;
  EXPECT_GE(all, static_cast<size_t>(0.002 * v.width * v.height)) << "the engine is tiny";
  EXPECT_GE(static_cast<double>(changed), 0.4 * static_cast<double>(all))
      << "the engine is hidden: " << changed << " of " << all << " pixels of its box show it";
}

}  // namespace

namespace {

// A hard brake at speed throws dust from the wheels, seen in the chase view; slow, or with the
// brake let go, the dust settles.
TEST(BrakeDust, AHardBrakeAtSpeedThrowsDustFromTheWheels) {
  Drive drive(1, {1280, 720});
  drive.runUpTo(game::TrackFeature::Kind::Junction, 300.0, 20.0f, 2.0f);
  std::vector<sb::Object*> dust;
  findNamed(drive.engine(), "BrakeDust", dust);
  ASSERT_FALSE(dust.empty());
  const auto particles = [&] {
    size_t n = 0;
    for (sb::Object* o : dust) n += o->getComponent<sb::ParticleEmitter>()->count();
    return n;
  };
  EXPECT_EQ(particles(), 0u) << "no dust while running";
  drive.gm().BrakeButtonDown();
  frames(drive.app(), 30);
  EXPECT_GT(particles(), 10u);
  const smoke::Picture with = shoot(drive.app(), "brake-dust");
  const smoke::Picture bare = drive.without(dust, "brake-nodust");
  size_t changed = 0;
  for (int y = 0; y < with.height; y += 2)
    for (int x = 0; x < with.width; x += 2) changed += difference(with, bare, x, y) > 12;
  EXPECT_GT(changed, 200u) << "the dust does not show";
  drive.gm().BrakeButtonUp();
  frames(drive.app(), 150);
  EXPECT_EQ(particles(), 0u) << "the dust settles once the brake is let go";
}

}  // namespace
