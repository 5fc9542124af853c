// The first frames of a level, as the train shop leaves them: every one shows the level (ground
// and track in the lower part of the picture), never a frame of bare sky before the camera is on
// the train.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game.h"
#include "platform/app/app.h"

#include "window_shot.h"

namespace {

// The share of the picture's lower third that is sky-coloured (blue above red and green).
double skyInLowerThird(const std::string& path) {
  smoke::Picture shot;
  if (!smoke::readPicture(path, shot)) return 1.0;
  const int w = shot.width, h = shot.height;
  const uint8_t* data = shot.rgb.data();
  size_t sky = 0, all = 0;
  for (int y = h * 2 / 3; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = data + (static_cast<size_t>(y) * w + x) * 3;
      if (p[2] > p[0] + 10 && p[2] > p[1]) ++sky;
      ++all;
    }
  return all ? static_cast<double>(sky) / static_cast<double>(all) : 1.0;
}

TEST(FirstFrames, ALevelNeverStartsOnBareSky) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "sb-first-frames";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  sb::Options options;
  options.saveDir = (out / "save").string();
  sb::App app(options, game::hooks());
  std::string error;
  ASSERT_TRUE(app.start(error)) << error;
  ASSERT_TRUE(app.world().loadSceneNow("TrainSelection", &error)) << error;
  for (int i = 0; i < 10; ++i) app.world().frame(1.0f / 60.0f);
  app.world().store().setInt("CityMode", 1);
  app.world().store().setInt("CityLevel", 2);
  app.world().loadScene("GamePlay");
  int shown = 0;
  for (int i = 0; i < 240 && shown < 4; ++i) {
    app.world().frame(1.0f / 60.0f);
    if (app.world().activeSceneName() != "GamePlay") continue;
    const std::string path = (out / ("frame" + std::to_string(shown) + ".png")).string();
    ASSERT_TRUE(app.screenshot(path, error)) << error;
    EXPECT_LT(skyInLowerThird(path), 0.3) << "frame " << shown << " of the level: " << path;
    ++shown;
  }
  EXPECT_EQ(shown, 4);
}

}  // namespace
