// A real window on a virtual display (Xvfb, Mesa's llvmpipe): a small scene with a sky, a
// ground, boxes, a lamp, a moving box with its shadow and a UI panel is drawn, saved as a PNG and
// read back. The picture must be a scene, not a flat fill or an empty buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <glm/geometric.hpp>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/quality.h"
#include "platform/render/register_types.h"
#include "platform/render/render_module.h"
#include "platform/render/window.h"
#include "platform/store/memory_store.h"
#include "platform/ui/ui_draw_list.h"
#include "test_support.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace sb {
namespace {

MeshRenderer& shape(World& w, const char* mesh, glm::vec3 at, glm::vec3 scale, glm::vec3 color,
                    bool isStatic) {
  Object& o = w.createObject(mesh);
  o.transform().setLocalPosition(at);
  o.transform().setLocalScale(scale);
  auto* r = o.addComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  r->isStatic = isStatic;
  return *r;
}

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  glm::ivec3 at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Pixels readPng(const std::string& path) {
  Pixels px;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &px.w, &px.h, &channels, 3);
  if (data) {
    px.rgb.assign(data, data + static_cast<size_t>(px.w) * px.h * 3);
    stbi_image_free(data);
  }
  return px;
}

// A world drawn in a real window: a camera over a sunlit ground, on which the tests place more.
struct Windowed {
  MemoryStore store;
  World world{store};
  RenderModule* render = nullptr;

  // False with `error` when no window or GL can be had.
  bool open(std::string& error) {
    auto window = Window::open(WindowOptions{}, error);
    if (!window) return false;
    auto module = RenderModule::createWindowed(std::move(window), error);
    if (!module) return false;
    registerRenderTypes(world.registry());
    render = &world.addModule(std::move(module));
    Object& cam = world.createObject("Camera");
    cam.transform().setLocalPosition({0, 6, -18});
    cam.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(14, 0, 0))));
    cam.addComponent<Camera>();
    Object& sun = world.createObject("Sun");
    sun.transform().setLocalRotation(glm::quat(glm::radians(glm::vec3(50, -30, 0))));
    sun.addComponent<Light>();
    shape(world, "plane", {0, 0, 100}, {400, 1, 400}, {0.35f, 0.55f, 0.25f}, true);
    return true;
  }
};

TEST(Window, DrawsASceneAndSavesIt) {
  std::string error;
  Windowed scene;
  ASSERT_TRUE(scene.open(error)) << error;
  World& world = scene.world;
  RenderModule& render = *scene.render;
  shape(world, "box", {-4, 1, 6}, {2, 2, 2}, {0.8f, 0.2f, 0.15f}, true);
  shape(world, "cylinder", {5, 1.5f, 12}, {2, 3, 2}, {0.9f, 0.85f, 0.7f}, true);
  MeshRenderer& ball =
      shape(world, "sphere", {1, 0.8f, 2}, glm::vec3(1.6f), {0.2f, 0.4f, 0.9f}, false);
  MeshRenderer& lamp = shape(world, "sphere", {-1, 3, 8}, glm::vec3(0.5f), {1, 0.2f, 0.1f}, true);
  lamp.emissive = true;
  for (int i = 0; i < 30; ++i)
    shape(world, "box", {-40.0f + i * 3.0f, 2, 60.0f + (i % 5) * 25.0f}, {2, 4, 2},
          {0.6f, 0.6f, 0.62f}, true);

  UIDrawList ui;
  ui.addRect(40, 40, 300, 80, {0.1f, 0.1f, 0.3f, 1.0f}, 16, {1, 1, 1, 1}, 3);
  ui.addText("Switchback", 40, 40, 300, 80, 32, {1, 1, 1, 1}, TextAlign::Center, true, 0);
  render.setUiSource([&](World&) { return &ui; });

  render.sceneLoaded(world);
  for (int i = 0; i < 3; ++i) world.frame(sbtest::kFrame);
  EXPECT_GT(render.stats().drawCalls, 3u);
  EXPECT_LT(render.stats().drawCalls, 20u);  // the static boxes went into one batch
  EXPECT_GT(render.stats().triangles, 300u);

  const char* out = std::getenv("SB_TEST_OUT");
  const std::string path = std::string(out ? out : "/tmp") + "/render_window_test.png";
  ASSERT_TRUE(render.screenshot(path, error)) << error;

  Pixels px = readPng(path);
  ASSERT_EQ(px.w, 1280);
  ASSERT_EQ(px.h, 720);
  std::set<int> colours;
  for (size_t i = 0; i < px.rgb.size(); i += 3)
    colours.insert(px.rgb[i] << 16 | px.rgb[i + 1] << 8 | px.rgb[i + 2]);
  EXPECT_GT(colours.size(), 500u) << "a flat picture";

  // Sky above (blue over red), grass below (green over red), the panel's fill in its corner.
  glm::ivec3 sky = px.at(900, 10), ground = px.at(640, 700), panel = px.at(60, 100);
  EXPECT_GT(sky.z, sky.x) << "sky";
  EXPECT_GT(ground.y, ground.x) << "ground";
  EXPECT_GT(ground.y, ground.z) << "ground";
  EXPECT_NEAR(panel.x, 26, 3);
  EXPECT_NEAR(panel.z, 77, 3);
  // The panel's text: white pixels inside it.
  int white = 0;
  for (int y = 45; y < 115; ++y)
    for (int x = 60; x < 320; ++x)
      if (px.at(x, y).x > 200 && px.at(x, y).z > 200) ++white;
  EXPECT_GT(white, 100);

  // The moving ball's shadow, at each tier: a blob at Low, the sun's shadow map above. Without it
  // the ground beside the ball is lighter; little else changes: a few pixels where the edge
  // filter blends the shadow's edge, and with the shadow map the ball's own underside (it no
  // longer shades itself).
  for (const QualityTier tier : {QualityTier::Low, QualityTier::High}) {
    SCOPED_TRACE(tierName(tier));
    render.setQuality(tier);
    ball.castShadow = true;
    world.frame(sbtest::kFrame);
    const std::string withPath = std::string(out ? out : "/tmp") + "/render_window_test_shade.png";
    ASSERT_TRUE(render.screenshot(withPath, error)) << error;
    ball.castShadow = false;
    world.frame(sbtest::kFrame);
    const std::string plainPath = std::string(out ? out : "/tmp") + "/render_window_test_plain.png";
    ASSERT_TRUE(render.screenshot(plainPath, error)) << error;
    Pixels shaded = readPng(withPath), plain = readPng(plainPath);
    ASSERT_EQ(plain.rgb.size(), shaded.rgb.size());
    int darker = 0, otherwise = 0;
    for (int y = 0; y < shaded.h; ++y)
      for (int x = 0; x < shaded.w; ++x) {
        const glm::ivec3 with = shaded.at(x, y), without = plain.at(x, y);
        if (with == without) continue;
        // Darker (no channel lighter, but for the edge filter's few levels of blending), on the
        // ground in the lower half of the picture.
        const glm::ivec3 lighter = with - without;
        if (std::max({lighter.x, lighter.y, lighter.z}) <= 6 && y > 360)
          ++darker;
        else
          ++otherwise;
      }
    EXPECT_GT(darker, 500);
    EXPECT_LE(otherwise, darker / 20);
  }
}

// Frames run while drawing is off show nothing, yet do all else a frame does: what they gather
// follows the world (the moving ball where it is now), the tier written to the store is taken up,
// and the screenshot after them is the picture drawn frames would have led to.
TEST(Window, FramesNotDrawnStillFollowTheWorld) {
  std::string error;
  Windowed scene;
  ASSERT_TRUE(scene.open(error)) << error;
  World& world = scene.world;
  RenderModule& render = *scene.render;
  MemoryStore& store = scene.store;
  store.setInt("Tier", 1);
  store.setInt("TierPicked", 1);
  render.keepQualityIn(store, "Tier", "TierPicked");
  MeshRenderer& ball =
      shape(world, "sphere", {0, 0.8f, 2}, glm::vec3(1.6f), {0.2f, 0.4f, 0.9f}, false);
  render.sceneLoaded(world);
  const char* out = std::getenv("SB_TEST_OUT");
  auto shoot = [&](glm::vec3 at, const char* name) {
    ball.transform().setLocalPosition(at);
    for (int i = 0; i < 3; ++i) world.frame(sbtest::kFrame);
    const std::string path = std::string(out ? out : "/tmp") + "/render_window_" + name + ".png";
    EXPECT_TRUE(render.screenshot(path, error)) << error;
    return readPng(path);
  };
  auto gatheredBallAt = [&](glm::vec3 at) {
    const std::vector<DrawItem>& items = render.lastFrame().items;
    return std::any_of(items.begin(), items.end(), [&](const DrawItem& d) {
      return glm::distance(glm::vec3(d.model[3]), at) < 1e-4f;
    });
  };

  const Pixels drawn = shoot({-3, 0.8f, 2}, "drawn");
  uint64_t shown = render.stats().framesShown;
  ASSERT_GT(shown, 0u);
  render.setDrawing(false);
  ball.transform().setLocalPosition({3, 0.8f, 2});
  store.setInt("Tier", 3);
  world.frame(sbtest::kFrame);
  EXPECT_TRUE(gatheredBallAt({3, 0.8f, 2}));
  EXPECT_EQ(render.quality(), QualityTier::High);
  store.setInt("Tier", 1);
  const Pixels undrawn = shoot({-3, 0.8f, 2}, "undrawn");
  EXPECT_EQ(render.stats().framesShown, shown);
  EXPECT_EQ(render.quality(), QualityTier::Low);
  ASSERT_EQ(undrawn.rgb.size(), drawn.rgb.size());
  EXPECT_TRUE(undrawn.rgb == drawn.rgb) << "the picture after frames not drawn differs";

  // A new window size is shown once (its first frame), drawing or not.
  const glm::ivec2 small(640, 360);
  render.window()->setSize(small);
  for (int i = 0; i < 200 && render.window()->drawableSize() != small; ++i)
    world.frame(sbtest::kFrame);
  ASSERT_EQ(render.window()->drawableSize(), small);
  for (int i = 0; i < 5; ++i) world.frame(sbtest::kFrame);
  EXPECT_GE(render.stats().framesShown, shown + 1);
  EXPECT_LE(render.stats().framesShown, shown + 2);  // the window and its drawable may differ once
  shown = render.stats().framesShown;
  render.setDrawing(true);
  world.frame(sbtest::kFrame);
  EXPECT_EQ(render.stats().framesShown, shown + 1);
}

}  // namespace
}  // namespace sb
