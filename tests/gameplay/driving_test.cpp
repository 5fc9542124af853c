// Driving controls: speed smoothing toward the slider, running and brake sounds, the brake on the
// slider, the horn.

#include <gtest/gtest.h>

#include "gameplay/running_sound.h"
#include "gameplay/speed_readout.h"
#include "gameplay_fixture.h"
#include "platform/ui/text.h"

namespace gptest {
namespace {

struct Driving : ::testing::Test {
  Driving() {
    s.playCity(1, 0);
    s.begin();
    f = s.trains[0].follower;
  }
  GameScene s;
  sb::PathFollower* f = nullptr;
};

TEST_F(Driving, SpeedClosesTheSmoothShareOfTheGapEachFrame) {
  struct Case {
    float smooth, slider, start;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {0.1f, 0.0f, 10.0f, {9.0f, 8.1f, 7.29f}},
      {1.0f, 25.0f, 10.0f, {25.0f, 25.0f}},
      {3.0f, 25.0f, 10.0f, {25.0f, 25.0f}},  // above 1 behaves as 1
      {0.0f, 25.0f, 10.0f, {10.0f, 10.0f}},
      {-0.5f, 25.0f, 10.0f, {10.0f, 10.0f}},  // never moves
      {0.5f, 20.0f, 0.0f, {10.0f, 15.0f, 17.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("smoothSpeed " + std::to_string(c.smooth));
    s.gm->smoothSpeed = c.smooth;
    s.slider->setValue(c.slider);
    f->setFollowSpeed(c.start);
    for (float want : c.expected) {
      s.frames(1);
      EXPECT_NEAR(f->followSpeed(), want, 1e-4f);
    }
  }
}

TEST_F(Driving, RunningSoundPlaysAboveOneAndStopsAtOne) {
  s.gm->smoothSpeed = 1.0f;
  s.slider->setValue(5.0f);
  s.frames(1);
  EXPECT_TRUE(s.running->isPlaying());
  s.slider->setValue(1.0f);
  s.frames(1);
  EXPECT_FALSE(s.running->isPlaying());
}

// The wheels sound faster and louder the faster the train runs, each speed apart from the next,
// and the loop falls silent while the game is paused.
TEST_F(Driving, RunningSoundRisesInPitchAndLevelWithTheSpeed) {
  auto* sound = s.make("RunningSound").addComponent<game::RunningSound>();
  sound->gameManager = s.gm;
  sound->source = s.running;
  s.gm->smoothSpeed = 1.0f;
  float lastPitch = 0.0f, lastVolume = 0.0f;
  for (float kmh : {15.0f, 30.0f, 40.0f, 50.0f, 90.0f}) {
    SCOPED_TRACE(std::to_string(kmh) + " km/h");
    s.slider->setValue(kmh / 3.6f);
    s.frames(2);
    ASSERT_TRUE(s.running->isPlaying());
    EXPECT_GT(s.running->pitch(), lastPitch + 0.05f);
    EXPECT_GT(s.running->volume(), lastVolume + 0.02f);
    lastPitch = s.running->pitch();
    lastVolume = s.running->volume();
  }
  s.slider->setValue(29.0f);  // above the top speed the sound stays at its top
  s.frames(2);
  EXPECT_FLOAT_EQ(s.running->pitch(), sound->highPitch);
  EXPECT_FLOAT_EQ(s.running->volume(), sound->highVolume);
  s.gm->PauseButton();
  s.frames(1);
  EXPECT_EQ(s.running->volume(), 0.0f);
  s.gm->ResumeButton();
  s.frames(1);
  EXPECT_FLOAT_EQ(s.running->volume(), sound->highVolume);
}

TEST_F(Driving, BrakeLowersTheSliderFiveUnitsPerSecond) {
  s.gm->smoothSpeed = 0.0f;  // the speed stays above 1 throughout
  f->setFollowSpeed(20.0f);
  s.slider->setValue(20.0f);
  s.gm->BrakeButtonDown();
  EXPECT_FALSE(s.gm->isBrakeUp);
  s.frames(30);
  EXPECT_NEAR(s.slider->value(), 17.5f, 1e-3f);
  EXPECT_TRUE(s.brake->isPlaying());
  s.gm->BrakeButtonUp();
  EXPECT_FALSE(s.brake->isPlaying());  // at once, although the train is fast
  EXPECT_TRUE(s.gm->isBrakeUp);
  s.frames(10);
  EXPECT_NEAR(s.slider->value(), 17.5f, 1e-3f);
}

TEST_F(Driving, BrakeAtSpeedOneDoesNothingAndTheSliderClampsAtItsMinimum) {
  s.gm->smoothSpeed = 0.0f;
  f->setFollowSpeed(1.0f);
  s.slider->setValue(10.0f);
  s.gm->BrakeButtonDown();
  s.frames(10);
  EXPECT_EQ(s.slider->value(), 10.0f);
  EXPECT_FALSE(s.brake->isPlaying());

  f->setFollowSpeed(30.0f);
  s.slider->setValue(0.05f);
  s.frames(3);
  EXPECT_EQ(s.slider->value(), 0.0f);
  EXPECT_TRUE(s.brake->isPlaying());  // keeps sounding until released
}

TEST_F(Driving, WhilePausedTheSpeedStillConvergesButTheBrakeTakesNothing) {
  s.gm->smoothSpeed = 0.5f;
  f->setFollowSpeed(20.0f);
  s.slider->setValue(10.0f);
  s.gm->BrakeButtonDown();
  s.gm->PauseButton();
  s.frames(1);
  EXPECT_NEAR(f->followSpeed(), 15.0f, 1e-4f);
  EXPECT_EQ(s.slider->value(), 10.0f);
}

TEST_F(Driving, HornIsNotRestartedWhileItSounds) {
  s.gm->HornSoundButton();
  s.frames(45);  // 0.75 s of the 1 s clip
  s.gm->HornSoundButton();
  s.frames(20);  // a restart would still be sounding now
  EXPECT_FALSE(s.horn->isPlaying());
}

// A train held at a wrong junction stands: the readout shows 0 km/h and the running sound stops,
// although the slider (and so the follow speed) still says it should run. (The controls go at
// the stop; the readout is read here on its own.)
TEST_F(Driving, AStandingTrainReadsZeroAndIsSilent) {
  sb::Object& panel = s.make("Readout");
  auto* text = panel.addComponent<sb::Text>();
  auto* readout = panel.addComponent<game::SpeedReadout>();
  readout->gameManager = s.gm;
  readout->label = text;
  s.gm->smoothSpeed = 1.0f;
  s.slider->setValue(20.0f);
  s.frames(3);
  EXPECT_EQ(text->text, "72 km/h");
  EXPECT_TRUE(s.running->isPlaying());
  s.city[0].lines->requiredLeftTurn = true;
  s.gm->LeftStops();
  s.frames(3);
  EXPECT_FALSE(s.canvas->activeSelf());
  EXPECT_GT(f->followSpeed(), 19.0f);
  EXPECT_EQ(text->text, "0 km/h");
  EXPECT_FALSE(s.running->isPlaying());
}

TEST_F(Driving, JunctionButtonsOnlyRecordWhetherTheyAreHeld) {
  s.gm->LeftButtonDown();
  s.gm->RightButtonDown();
  EXPECT_TRUE(s.gm->isLeftBtnPressed && s.gm->isRightBtnPressed);
  s.gm->LeftButtonUp();
  EXPECT_FALSE(s.gm->isLeftBtnPressed);
  EXPECT_TRUE(s.gm->isRightBtnPressed);
  s.gm->RightButtonUp();
  EXPECT_FALSE(s.gm->isRightBtnPressed);
}

}  // namespace
}  // namespace gptest
