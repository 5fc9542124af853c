// The sky's rectangle: where a camera's view rays rise (and a band below the horizon), for
// cameras level, pitched, rolled, looking at the ground and at the sky.

#include "platform/render/sky_region.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFovY = glm::radians(60.0f);

struct SkyCase {
  const char* name;
  float pitchDegrees;  // up is positive
  float rollDegrees;
  int bottom;  // the rectangle's lowest row; -1 for no rectangle
};

glm::mat4 viewProjection(const SkyCase& c, glm::vec3 eye) {
  const float pitch = glm::radians(c.pitchDegrees), roll = glm::radians(c.rollDegrees);
  const glm::vec3 forward(0.0f, std::sin(pitch), std::cos(pitch));
  const glm::vec3 side = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
  const glm::vec3 up0 = glm::cross(side, forward);
  const glm::vec3 up = up0 * std::cos(roll) + side * std::sin(roll);
  return glm::perspective(kFovY, float(kWidth) / kHeight, 0.3f, 900.0f) *
         glm::lookAt(eye, eye + forward, up);
}

// Whether the view ray through the middle of pixel (x, y) rises.
bool rises(const glm::mat4& vp, glm::vec3 eye, int x, int y) {
  const glm::vec4 far =
      glm::inverse(vp) *
      glm::vec4((x + 0.5f) / kWidth * 2.0f - 1.0f, (y + 0.5f) / kHeight * 2.0f - 1.0f, 1.0f, 1.0f);
  return far.y / far.w > eye.y;
}

class SkyRegion : public ::testing::TestWithParam<SkyCase> {};

TEST_P(SkyRegion, HoldsEveryRisingRayAndLittleElse) {
  const SkyCase& c = GetParam();
  const glm::vec3 eye(3.0f, 4.5f, -20.0f);
  const glm::mat4 vp = viewProjection(c, eye);
  const sb::PixelRect r = sb::skyRegion(vp, eye, kWidth, kHeight);
  if (c.bottom < 0) {
    EXPECT_TRUE(r.empty()) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return;
  }
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r.y, c.bottom, 3);
  EXPECT_GE(r.x, 0);
  EXPECT_LE(r.x + r.width, kWidth);
  EXPECT_LE(r.y + r.height, kHeight);
  for (int y = 0; y < kHeight; y += 7) {
    for (int x = 0; x < kWidth; x += 11) {
      if (!rises(vp, eye, x, y)) continue;
      ASSERT_TRUE(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
          << "pixel " << x << "," << y << " sees the sky outside the rectangle";
    }
  }
}

// The horizon of a level camera is the middle row; pitched by p it moves by tan(p) / tan(30°) of
// half the window; the band below it is 6 % of the window (43 rows), and a pixel more.
const SkyCase kCases[] = {
    {"Level", 0.0f, 0.0f, 360 - 43 - 1},
    {"PitchedDown20", -20.0f, 0.0f, 360 + 227 - 43 - 1},
    {"PitchedUp15", 15.0f, 0.0f, 360 - 167 - 43 - 1},
    {"LooksUpAtTheSky", 45.0f, 0.0f, 0},
    {"LooksDownAtTheGround", -60.0f, 0.0f, -1},
    // Rolled: the horizon slants, 640 tan(20°) = 233 rows lower at the window's side, and the
    // band across it is 43 / cos(20°) = 46 rows high there.
    {"Rolled20", 0.0f, 20.0f, 360 - 233 - 46 - 1},
};

INSTANTIATE_TEST_SUITE_P(Cameras, SkyRegion, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkyRegionSize, NoWindowNoRectangle) {
  EXPECT_TRUE(sb::skyRegion(glm::mat4(1.0f), glm::vec3(0.0f), 0, 720).empty());
}

}  // namespace
