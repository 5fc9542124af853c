// The look of a level, measured on pictures of city and forest level 1 drawn without the UI, at
// the two sizes of a phone's landscape screen (1280x720 and 640x360) and each quality tier:
// - shadows: at Medium and High the darkest 2 % of the grass lies well below its median (the
//   train's and the trees' shadows on it: a few per cent of the grass in view in these levels, so
//   that the darkest 5 % would be partly sunlit grass);
// - smooth edges: of the strong colour steps along slanted edges, few happen within one pixel
//   with flat pixels on both sides (a stair step); every tier smooths them;
// - detail: with the surface patterns (Medium, High) the grass pixels differ from the mean of
//   their 5x5 neighbours (a flat colour per face gives 0).
// - light: a day level's picture is not dark.
// The pictures land in SB_SMOKE_OUT (or ./shots) as look-<level>-<tier>-<width>.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "gameplay/game_manager.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/render/lamps.h"
#include "platform/render/quality.h"
#include "platform/render/render_module.h"
#include "platform/ui/slider.h"
#include "state/stored_keys.h"

#include "look_measures.h"
#include "window_shot.h"

namespace {

struct LookCase {
  const char* level;  // "City" or "Forest"
  sb::QualityTier tier;
  glm::ivec2 size;
};

std::string caseName(const LookCase& c) {
  return std::string(c.level) + sb::tierName(c.tier) + std::to_string(c.size.x);
}

class Look : public ::testing::TestWithParam<LookCase> {};

std::filesystem::path outDir() {
  const char* outEnv = std::getenv("SB_SMOKE_OUT");
  const std::filesystem::path out = outEnv ? outEnv : "shots";
  std::filesystem::create_directories(out);
  return out;
}

// A started game in a window of `size` with a fresh save (named after `name`) drawing at `tier`.
::testing::AssertionResult start(sb::App& app, glm::ivec2 size, sb::QualityTier tier) {
  std::string error;
  if (!app.start(error)) return ::testing::AssertionFailure() << error;
  if (!smoke::drawOnlyPictures(app, error)) return ::testing::AssertionFailure() << error;
  auto* render = app.world().module<sb::RenderModule>();
  if (!render || !render->window()) return ::testing::AssertionFailure() << "no window";
  render->window()->setSize(size);
  for (int i = 0; i < 200 && render->window()->drawableSize() != size; ++i)
    app.world().frame(1.0f / 60.0f);
  if (render->window()->drawableSize() != size)
    return ::testing::AssertionFailure() << "the window never reached its size";
  sb::Store& store = app.world().store();
  store.setInt(game::stored::kGraphics, static_cast<int>(tier) + 1);
  store.setInt(game::stored::kGraphicsPicked, 1);
  return ::testing::AssertionSuccess();
}

sb::Options freshSave(const std::string& name) {
  const std::filesystem::path save = outDir() / ("save-look-" + name);
  std::filesystem::remove_all(save);
  sb::Options options;
  options.saveDir = save.string();
  return options;
}

// Loads level `level` of `mode` ("City" or "Forest") and runs a second and a half of it, then
// leaves the UI out of the pictures.
::testing::AssertionResult playLevel(sb::App& app, const std::string& mode, int level) {
  sb::Store& store = app.world().store();
  store.setInt(mode + "Mode", 1);
  store.setInt((mode == "City" ? "Forest" : "City") + std::string("Mode"), 0);
  store.setInt(mode + "Level", level);
  std::string error;
  if (!app.world().loadSceneNow("GamePlay", &error)) return ::testing::AssertionFailure() << error;
  for (int i = 0; i < 90; ++i) app.world().frame(1.0f / 60.0f);
  app.world().module<sb::RenderModule>()->setUiSource([](sb::World&) { return nullptr; });
  return ::testing::AssertionSuccess();
}

TEST_P(Look, ShowsShadowsSmoothEdgesAndDetail) {
  const LookCase& c = GetParam();
  const std::filesystem::path out = outDir();
  sb::App app(freshSave(caseName(c)), game::hooks());
  ASSERT_TRUE(start(app, c.size, c.tier));
  auto* render = app.world().module<sb::RenderModule>();
  ASSERT_TRUE(playLevel(app, c.level, 1));
  ASSERT_EQ(render->quality(), c.tier);
  std::string error;
  const std::string png = (out / ("look-" + caseName(c) + ".png")).string();
  ASSERT_TRUE(app.screenshot(png, error)) << error;
  look::Picture p;
  ASSERT_TRUE(look::read(png, p)) << png;

  const look::Grass grass = look::grassOf(p);
  ASSERT_GT(grass.pixels, p.width * p.height / 20) << png << ": too little grass to measure";
  const double steps = look::oneStepShare(p);
  const bool full = c.tier != sb::QualityTier::Low;
  std::printf(
      "%s: grass darkest 5%% %.0f, 2%% %.0f, median %.0f, %.1f%% shaded; detail %.2f; one-pixel "
      "steps %.1f%%\n",
      png.c_str(), grass.darkest5, grass.darkest2, grass.median, 100.0 * grass.shaded, grass.detail,
      100.0 * steps);
  EXPECT_LT(steps, 0.10) << png << ": stair-stepped edges";
  EXPECT_GT(look::medianLuma(p, 0, p.height), 90.0) << png << ": a day level drawn dark";
  if (full) {
    EXPECT_LT(grass.darkest2, 0.75 * grass.median) << png << ": no shadow on the grass";
    EXPECT_GE(grass.detail, 0.4) << png << ": flat grass";
  }
}

std::vector<LookCase> cases() {
  std::vector<LookCase> out;
  for (const char* level : {"City", "Forest"})
    for (sb::QualityTier tier :
         {sb::QualityTier::Low, sb::QualityTier::Medium, sb::QualityTier::High})
      for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(640, 360)})
        out.push_back({level, tier, size});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, Look, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param); });

// Night Freight, the night level, at two tiers and both sizes:
// - the headlights: the ballast and rails 25 m ahead of the engine lie in a pool of light, much
//   brighter than the same spot with the headlights off, and than the track 110 m ahead (beyond
//   their reach, as dark as the night around it);
// - the facades: dark walls and sky (the upper part of the picture's median), with lit windows in
//   them (at Low too, whose program after dark draws the facades' window grid);
// - the main menu loaded after it is daylit again: the level's sky went with it.
struct NightCase {
  sb::QualityTier tier;
  glm::ivec2 size;
};

std::string nightName(const NightCase& c) {
  return std::string("Night") + sb::tierName(c.tier) + std::to_string(c.size.x);
}

// The active engine's headlights.
sb::Object* headlight(sb::World& world) {
  for (const auto& o : world.objects())
    if (o->name() == "Headlight" && o->activeInHierarchy()) return o.get();
  return nullptr;
}

// Where the ground `ahead` metres in front of `lamp` shows in the last frame drawn, in pixels.
glm::ivec2 groundAhead(const sb::RenderModule& render, const sb::Object& lamp, float ahead) {
  glm::vec3 forward = lamp.transform().forward();
  forward.y = 0.0f;
  const glm::vec3 at = lamp.transform().position() + glm::normalize(forward) * ahead;
  const sb::RenderFrame& f = render.lastFrame();
  const glm::vec4 clip = f.projection * f.view * glm::vec4(at.x, 0.4f, at.z, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {static_cast<int>((ndc.x * 0.5f + 0.5f) * f.width),
          static_cast<int>((0.5f - ndc.y * 0.5f) * f.height)};
}

class NightLook : public ::testing::TestWithParam<NightCase> {};

TEST_P(NightLook, HeadlightsLightTheTrackWindowsAreLitAndTheMenuIsDaylitAfter) {
  const NightCase& c = GetParam();
  const std::filesystem::path out = outDir();
  sb::App app(freshSave(nightName(c)), game::hooks());
  ASSERT_TRUE(start(app, c.size, c.tier));
  auto* render = app.world().module<sb::RenderModule>();
  ASSERT_TRUE(playLevel(app, "City", 9));
  sb::Object* lamp = headlight(app.world());
  ASSERT_NE(lamp, nullptr);
  auto* beam = lamp->getComponent<sb::Lamps>();
  ASSERT_NE(beam, nullptr);
  std::string error;
  const auto shoot = [&](const std::string& name, look::Picture& p) {
    const std::string png = (out / (nightName(c) + "-" + name + ".png")).string();
    ASSERT_TRUE(app.screenshot(png, error)) << error;
    ASSERT_TRUE(look::read(png, p)) << png;
  };
  look::Picture lit, unlit, menu;
  shoot("lit", lit);
  if (HasFatalFailure()) return;
  const int radius = c.size.x / 160;
  const glm::ivec2 near = groundAhead(*render, *lamp, 25.0f),
                   far = groundAhead(*render, *lamp, 110.0f);
  ASSERT_GT(near.y, far.y) << "the track ahead runs up the picture";
  beam->setEnabled(false);
  shoot("unlit", unlit);
  beam->setEnabled(true);
  if (HasFatalFailure()) return;
  const double pool = look::meanLuma(lit, near.x, near.y, radius);
  const double off = look::meanLuma(unlit, near.x, near.y, radius);
  const double beyond = look::meanLuma(lit, far.x, far.y, radius);
  const look::Windows windows = look::windowsOf(lit, 0, c.size.y * 2 / 5);
  std::printf(
      "%s: track 25 m ahead %.0f (%.0f without the headlights), 110 m ahead %.0f; upper "
      "picture median %.0f, %.2f%% lit windows\n",
      nightName(c).c_str(), pool, off, beyond, windows.median, 100.0 * windows.litShare);
  EXPECT_GT(pool, 2.0 * off + 10.0) << "no pool of light ahead of the engine";
  EXPECT_GT(pool, 2.0 * beyond + 10.0) << "the headlights reach too far, or the night is light";
  EXPECT_LT(windows.median, 70.0) << "the night's facades and sky are not dark";
  EXPECT_GE(windows.litShare, 0.005) << "no lit windows";

  ASSERT_TRUE(app.world().loadSceneNow("MainMenu", &error)) << error;
  for (int i = 0; i < 60; ++i) app.world().frame(1.0f / 60.0f);
  shoot("menu", menu);
  if (HasFatalFailure()) return;
  EXPECT_EQ(render->lastFrame().night, 0.0f);
  EXPECT_GT(look::medianLuma(menu, 0, c.size.y), 90.0) << "the menu kept the night";
}

// The far shadow cascade is drawn every other frame, and a frame that does not draw it reads the
// one drawn the frame before through that frame's matrix. Driving at speed, the frame after a
// drawn one is pictured with the far cascade kept from the frame before, then again with its own:
// the shadow passes draw less the first time, and the two pictures are alike (read through this
// frame's matrix instead, every far shadow would move by the distance the train went).
TEST(FarCascade, AFrameThatKeepsLastFramesFarShadowsLooksAsItsOwnWould) {
  sb::App app(freshSave("far-cascade"), game::hooks());
  ASSERT_TRUE(start(app, {1280, 720}, sb::QualityTier::High));
  ASSERT_TRUE(playLevel(app, "City", 1));
  auto* gm = app.world().findObjectOfType<game::GameManager>();
  ASSERT_NE(gm, nullptr);
  gm->trainSlider->setValue(20.0f);
  for (int i = 0; i < 240; ++i) app.world().frame(1.0f / 60.0f);
  auto* render = app.world().module<sb::RenderModule>();
  render->setDrawing(true);
  app.world().frame(1.0f / 60.0f);  // drawn: both cascades
  render->setDrawing(false);
  app.world().frame(1.0f / 60.0f);  // the next frame, gathered and not drawn
  const std::filesystem::path out = outDir();
  std::string error;
  look::Picture kept, own;
  const std::string keptPng = (out / "far-cascade-kept.png").string();
  ASSERT_TRUE(app.screenshot(keptPng, error)) << error;
  const uint32_t keptCalls = render->stats().shadowDrawCalls;
  const std::string ownPng = (out / "far-cascade-own.png").string();
  ASSERT_TRUE(app.screenshot(ownPng, error)) << error;
  const uint32_t ownCalls = render->stats().shadowDrawCalls;
  ASSERT_TRUE(look::read(keptPng, kept) && look::read(ownPng, own));
  ASSERT_EQ(kept.rgb.size(), own.rgb.size());
  size_t changed = 0;
  for (size_t i = 0; i < kept.rgb.size(); i += 3)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(kept.rgb[i + c]) - int(own.rgb[i + c])) > 24) {
        ++changed;
        break;
      }
  const double share = static_cast<double>(changed) / (kept.rgb.size() / 3);
  std::printf("far cascade kept: %u shadow draw calls against %u, %.4f%% of the pixels differ\n",
              keptCalls, ownCalls, 100.0 * share);
  EXPECT_LT(keptCalls, ownCalls) << "the far cascade was drawn again";
  EXPECT_LT(share, 0.0002) << keptPng << " and " << ownPng << " differ";
}

std::vector<NightCase> nightCases() {
  std::vector<NightCase> out;
  for (sb::QualityTier tier : {sb::QualityTier::Low, sb::QualityTier::High})
    for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(640, 360)})
      out.push_back({tier, size});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, NightLook, ::testing::ValuesIn(nightCases()),
                         [](const auto& info) { return nightName(info.param); });

}  // namespace
