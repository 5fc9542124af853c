// The look of a level, measured on pictures of city and forest level 1 drawn without the UI, at
// the two sizes of a phone's landscape screen (1280x720 and 640x360) and each quality tier:
// - shadows: at Medium and High the darkest 2 % of the grass lies well below its median (the
//   train's and the trees' shadows on it: a few per cent of the grass in view in these levels, so
//   that the darkest 5 % would be partly sunlit grass);
// - smooth edges: of the strong colour steps along slanted edges, few happen within one pixel
//   with flat pixels on both sides (a stair step); every tier smooths them;
// - detail: with the surface patterns (Medium, High) the grass pixels differ from the mean of
//   their 5x5 neighbours (a flat colour per face gives 0).
// The pictures land in SB_SMOKE_OUT (or ./shots) as look-<level>-<tier>-<width>.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/render/quality.h"
#include "platform/render/render_module.h"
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

TEST_P(Look, ShowsShadowsSmoothEdgesAndDetail) {
  const LookCase& c = GetParam();
  const char* outEnv = std::getenv("SB_SMOKE_OUT");
  const std::filesystem::path out = outEnv ? outEnv : "shots";
  std::filesystem::create_directories(out);
  const std::filesystem::path save = out / ("save-look-" + caseName(c));
  std::filesystem::remove_all(save);
  sb::Options options;
  options.saveDir = save.string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  ASSERT_TRUE(smoke::drawOnlyPictures(app, error)) << error;
  auto* render = app.world().module<sb::RenderModule>();
  ASSERT_TRUE(render && render->window());
  render->window()->setSize(c.size);
  for (int i = 0; i < 200 && render->window()->drawableSize() != c.size; ++i)
    app.world().frame(1.0f / 60.0f);
  ASSERT_EQ(render->window()->drawableSize(), c.size);
  sb::Store& store = app.world().store();
  store.setInt(game::stored::kGraphics, static_cast<int>(c.tier) + 1);
  store.setInt(game::stored::kGraphicsPicked, 1);
  store.setInt(std::string(c.level) + "Mode", 1);
  store.setInt(std::string(c.level) + "Level", 1);
  ASSERT_TRUE(app.world().loadSceneNow("GamePlay", &error)) << error;
  for (int i = 0; i < 90; ++i) app.world().frame(1.0f / 60.0f);
  ASSERT_EQ(render->quality(), c.tier);
  render->setUiSource([](sb::World&) { return nullptr; });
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

}  // namespace
