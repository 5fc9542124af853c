// Every scene of the build list and every level, drawn in a real window: 120 frames each, then a
// screenshot that must show a scene — many distinct colours, no single colour filling the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "game.h"
#include "platform/app/app.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Shot {
  std::string name;
  std::string scene;
  std::map<std::string, int> keys;  // stored settings before the scene loads
  std::string before;               // a scene played for a while first (the real road)
};

std::vector<Shot> shots() {
  std::vector<Shot> out = {{"MainMenu", "MainMenu", {}, ""},
                           {"Selection", "Selection", {{"CityMode", 1}}, ""},
                           {"TrainSelection", "TrainSelection", {}, ""},
                           {"CutScene", "CutScene", {}, ""},
                           {"GameOver", "GameOver", {}, ""}};
  for (const char* mode : {"City", "Forest"})
    for (int level = 1; level <= 10; ++level)
      out.push_back({std::string(mode) + "Level" + std::to_string(level),
                     "GamePlay",
                     {{std::string(mode) + "Mode", 1},
                      {std::string(mode) + "Level", level},
                      {"Train", level % 4}},
                     ""});
  // As a player gets there: from the main menu (its survivors come along) into a level.
  out.push_back(
      {"CityLevel2FromTheMenu", "GamePlay", {{"CityMode", 1}, {"CityLevel", 2}}, "MainMenu"});
  return out;
}

struct Picture {
  size_t distinctColours = 0;
  double largestShare = 1.0;  // the share of the frame taken by its most common colour
};

Picture look(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  Picture p;
  if (!data) return p;
  std::map<uint32_t, size_t> counts;
  for (int i = 0; i < w * h; ++i)
    ++counts[(data[i * 3] << 16) | (data[i * 3 + 1] << 8) | data[i * 3 + 2]];
  stbi_image_free(data);
  size_t most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  p.distinctColours = counts.size();
  p.largestShare = static_cast<double>(most) / (static_cast<double>(w) * h);
  return p;
}

class Smoke : public ::testing::TestWithParam<Shot> {};

TEST_P(Smoke, DrawsTheScene) {
  const Shot& shot = GetParam();
  const char* outEnv = std::getenv("SB_SMOKE_OUT");
  const std::filesystem::path out = outEnv ? outEnv : "shots";
  std::filesystem::create_directories(out);
  const std::filesystem::path save = out / ("save-" + shot.name);
  std::filesystem::remove_all(save);

  sb::Options options;
  options.saveDir = save.string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  if (!shot.before.empty()) {
    ASSERT_TRUE(app.world().loadSceneNow(shot.before, &error)) << error;
    for (int i = 0; i < 60; ++i) app.world().frame(1.0f / 60.0f);
  }
  for (const auto& [key, value] : shot.keys) app.world().store().setInt(key, value);
  ASSERT_TRUE(app.world().loadSceneNow(shot.scene, &error)) << error;
  for (int i = 0; i < 120; ++i) app.world().frame(1.0f / 60.0f);

  const std::string png = (out / (shot.name + ".png")).string();
  ASSERT_TRUE(app.screenshot(png, error)) << error;
  const Picture p = look(png);
  EXPECT_GE(p.distinctColours, 200u) << png << " looks blank";
  EXPECT_LT(p.largestShare, 0.85) << png << " is one flat fill";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Smoke, ::testing::ValuesIn(shots()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
