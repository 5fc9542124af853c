// Pause, resume, restart and home.

#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace gptest {
namespace {

// Kept apart from the test fixture so that a test can create more of them: a fixture derived from
// ::testing::Test is abstract until TEST_F supplies its body.
struct PauseRig {
  PauseRig() {
    s.playCity(1, 0);
    s.begin();
  }
  GameScene s;
};

struct Pause : ::testing::Test, PauseRig {};

TEST_F(Pause, PauseFreezesGameTimeAndResumeRestoresIt) {
  s.gm->PauseButton();
  EXPECT_TRUE(s.pausePanel->activeSelf());
  EXPECT_EQ(s.world.timeScale(), 0.0f);
  s.gm->ResumeButton();
  EXPECT_EQ(s.world.timeScale(), 1.0f);
  EXPECT_FALSE(s.pausePanel->activeSelf());
  s.gm->ResumeButton();  // without a pause: still playing, panel still hidden
  EXPECT_EQ(s.world.timeScale(), 1.0f);
  EXPECT_FALSE(s.pausePanel->activeSelf());
}

TEST_F(Pause, RestartAndHomeWorkFromThePausedGameAfterThreeSeconds) {
  struct Case {
    void (game::GameManager::*press)();
    const char* scene;
  };
  for (Case c : {Case{&game::GameManager::RestartButton, "GamePlay"},
                 {&game::GameManager::HomeButton, "MainMenu"}}) {
    SCOPED_TRACE(c.scene);
    PauseRig f;
    f.s.gm->PauseButton();
    (f.s.gm->*c.press)();
    EXPECT_EQ(f.s.world.timeScale(), 1.0f);
    EXPECT_TRUE(f.s.loading->activeSelf());
    EXPECT_TRUE(f.s.pausePanel->activeSelf());  // stays under the overlay
    // 178 frames are 2.97 s and four more make 3.03 s, either side of the three-second delay. The
    // name is empty before that because this world was built in code, not loaded.
    f.s.frames(178);
    EXPECT_EQ(f.s.world.activeSceneName(), "");
    f.s.frames(4);
    EXPECT_EQ(f.s.world.activeSceneName(), c.scene);
  }
}

TEST_F(Pause, TwoHomePressesArmTwoCallsAndTheFirstLoadsTheMenu) {
  s.gm->HomeButton();
  s.frames(60);
  s.gm->HomeButton();
  EXPECT_EQ(s.world.pendingCalls(), 2u);
  // The presses come at 0 s and 1 s, so their loads are due at 3 s and 4 s. This stops at 3.08 s,
  // after the first; the last 120 frames run to 5.08 s, well past the second.
  s.frames(125);
  EXPECT_EQ(s.world.activeSceneName(), "MainMenu");
  EXPECT_EQ(s.world.scenesLoaded(), 1u);  // the second call went with the old scene
  s.frames(120);
  EXPECT_EQ(s.world.scenesLoaded(), 1u);
}

}  // namespace
}  // namespace gptest
