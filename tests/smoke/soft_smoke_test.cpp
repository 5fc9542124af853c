// Smoke where it meets geometry, in a real window at every quality tier: a still puff stands
// across a long wall that runs away from the eye at 45 degrees, so that the puff's flat sprite
// goes into the wall along a vertical line through its middle. Drawn hard, the puff shows fully
// on the side where the wall lies behind it and not at all on the other, a sharp step along that
// line; drawn soft, it thins to nothing as the wall comes near behind it. Measured on what the
// puff adds to the picture (the picture with it less the one without it) along the rows through
// its middle: the largest change over three pixels, against the most it adds.
// The pictures land in SB_SMOKE_OUT (or ./shots) as soft-<tier>.png and soft-<tier>-bare.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "platform/app/app.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/quality.h"
#include "platform/render/render_module.h"
#include "state/stored_keys.h"

#include "window_shot.h"

namespace {

// The eye 3 m up looking along +z; a grey wall through (0, 3, 12) turned 45 degrees, long and
// tall enough to lie behind the whole puff, lit evenly by a sun behind the eye; a white puff 6 m
// across, its middle 1.5 m before the wall (which it crosses 1.5 m to the right, 55 px), that
// neither moves, grows nor fades in the test's seconds.
const char* const kScene = R"({"objects": [
  {"name": "Eye", "transform": {"position": [0, 3, 0]}, "components": [
    {"type": "Camera", "fieldOfView": 50, "near": 0.3, "far": 500, "useSky": false,
     "clearColor": [0.55, 0.6, 0.65]}]},
  {"name": "Sun", "transform": {"rotation": [30, 0, 0]}, "components": [
    {"type": "Light", "color": [1, 1, 1], "intensity": 1, "ambient": [0.4, 0.4, 0.4]}]},
  {"name": "Wall", "transform": {"position": [0, 3, 12], "rotation": [0, 45, 0],
                                 "scale": [30, 10, 0.4]}, "components": [
    {"type": "MeshRenderer", "mesh": "box", "color": [0.3, 0.3, 0.3], "roughness": 1,
     "castShadow": false}]},
  {"name": "Puff", "transform": {"position": [0, 3, 10.4]}, "components": [
    {"type": "ParticleEmitter", "rate": 0, "burst": 1, "life": 10000, "startSize": 6,
     "endSize": 6, "rise": 0, "spread": 0, "drag": 0, "color": [1, 1, 1], "opacity": 0.8,
     "fadeIn": 0, "nearFadeStart": 2, "nearFadeEnd": 1, "seed": 5, "maxParticles": 1}]}
]})";

constexpr glm::ivec2 kSize{640, 360};

double luma(const smoke::Picture& p, int x, int y) {
  const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

struct Step {
  double largest = 0.0;  // change of the puff's share over 3 px
  double most = 0.0;     // the most it adds
};

// Along the rows within 18 px of the middle, over the middle 150 px (the puff is about 220 px
// across), the puff's share of the picture.
Step stepOf(const smoke::Picture& with, const smoke::Picture& bare) {
  Step s;
  const int cx = with.width / 2, cy = with.height / 2;
  for (int y = cy - 18; y <= cy + 18; ++y)
    for (int x = cx - 75; x <= cx + 75; ++x) {
      const double here = luma(with, x, y) - luma(bare, x, y);
      const double there = luma(with, x + 3, y) - luma(bare, x + 3, y);
      s.most = std::max(s.most, here);
      s.largest = std::max(s.largest, std::abs(there - here));
    }
  return s;
}

class SoftSmoke : public ::testing::TestWithParam<sb::QualityTier> {};

TEST_P(SoftSmoke, APuffThinsWhereAWallComesUpBehindIt) {
  const sb::QualityTier tier = GetParam();
  const char* outEnv = std::getenv("SB_SMOKE_OUT");
  const std::filesystem::path out = outEnv ? outEnv : "shots";
  const std::string name = std::string("soft-") + sb::tierName(tier);
  std::filesystem::create_directories(out);
  std::filesystem::remove_all(out / ("save-" + name));
  sb::Options options;
  options.saveDir = (out / ("save-" + name)).string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  ASSERT_TRUE(smoke::sizeWindow(app, kSize, error)) << error;
  sb::Store& store = app.world().store();
  store.setInt(game::stored::kGraphics, static_cast<int>(tier) + 1);
  store.setInt(game::stored::kGraphicsPicked, 1);
  ASSERT_TRUE(app.world().loadSceneText(kScene, "soft smoke", &error)) << error;
  auto* render = app.world().module<sb::RenderModule>();
  render->setUiSource([](sb::World&) { return nullptr; });
  smoke::frames(app, 10);
  ASSERT_EQ(render->quality(), tier);
  auto* puff = app.world().findObjectOfType<sb::ParticleEmitter>();
  ASSERT_TRUE(puff && puff->count() == 1);

  const std::string withPng = (out / (name + ".png")).string();
  const std::string barePng = (out / (name + "-bare.png")).string();
  ASSERT_TRUE(app.screenshot(withPng, error)) << error;
  puff->object().setActive(false);
  ASSERT_TRUE(app.screenshot(barePng, error)) << error;
  smoke::Picture with, bare;
  ASSERT_TRUE(smoke::readPicture(withPng, with) && smoke::readPicture(barePng, bare));
  ASSERT_EQ(with.width, kSize.x);
  ASSERT_EQ(bare.width, kSize.x);

  const Step s = stepOf(with, bare);
  std::printf("%s: the puff adds up to %.0f levels; its largest step over 3 px is %.0f (%.0f%%)\n",
              withPng.c_str(), s.most, s.largest, 100.0 * s.largest / std::max(s.most, 1.0));
  ASSERT_GT(s.most, 30.0) << withPng << ": no puff in front of the wall";
  EXPECT_LT(s.largest, 0.3 * s.most) << withPng << ": a hard line where the puff meets the wall";
}

INSTANTIATE_TEST_SUITE_P(Tiers, SoftSmoke,
                         ::testing::Values(sb::QualityTier::Low, sb::QualityTier::Medium,
                                           sb::QualityTier::High),
                         [](const auto& info) { return std::string(sb::tierName(info.param)); });

}  // namespace
