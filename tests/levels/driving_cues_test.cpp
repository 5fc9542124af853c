// What the driving screen and the loading overlay tell the player, on the real scenes: every cue
// says what is true now. The over-speed warning does not blink; a countdown counts only while the
// train closes in; the aids go with a mishap; the loading overlay's sign moves on every screen,
// also while the game time stands.

#include <gtest/gtest.h>

#include <string>

#include "gameplay/driver_aids.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_lines.h"
#include "gameplay/track_features.h"
#include "headless_game.h"
#include "menus/main_menu.h"
#include "platform/app/app_requests.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/path/path.h"
#include "platform/path/path_follower.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_module.h"
#include "platform/ui/ui_rect.h"
#include "state/loading_indicator.h"

namespace game {
namespace {

using Kind = TrackFeature::Kind;

// City 1 loaded, the train `metres` before its first feature of `kind`.
struct Drive {
  HeadlessGame game{"cues"};
  GameManager* gm = nullptr;
  DriverAids* aids = nullptr;
  sb::PathFollower* follower = nullptr;
  TrackFeature feature;

  Drive(Kind kind, double metres) {
    sb::Store& store = game.world().store();
    store.setInt("CityMode", 1);
    store.setInt("CityLevel", 1);
    game.load("GamePlay");
    gm = game.world().findObjectOfType<GameManager>();
    aids = game.world().findObjectOfType<DriverAids>();
    follower = gm ? gm->engineFollower("cues") : nullptr;
    if (!gm || !aids || !follower) return;
    for (const TrackFeature& f :
         placeTrackFeatures(*follower->path(), gm->currentLevel("cues")->object()))
      if (f.kind == kind) {
        feature = f;
        follower->setStartPosition(follower->path()->fractionAt(f.from - metres));
        break;
      }
  }
  bool ready() const { return gm && aids && follower && feature.to > feature.from; }
  void frame() { game.step(); }
  bool warning() const { return aids->speedWarning->activeSelf(); }
  const std::string& cue() const { return aids->junctionCue->text; }
};

TEST(DrivingCues, TheSpeedWarningStaysUntilTheTrainKeepsTheLimit) {
  Drive d(Kind::SpeedZone, 150.0);
  ASSERT_TRUE(d.ready());
  d.gm->trainSlider->setValue(20.0f);  // 72 km/h, twice the limit
  int frames = 0;
  while (!d.warning() && frames++ < 60 * 60) d.frame();
  ASSERT_TRUE(d.warning()) << "never raised";
  // Over the limit, before and inside the zone: up in every frame, however the signs blink.
  while (d.follower->distance() < d.feature.from + 30.0 && frames++ < 60 * 90) {
    d.frame();
    ASSERT_TRUE(d.warning()) << "went at " << d.follower->distance() << " m, "
                             << d.follower->followSpeed() << " m/s";
  }
  // Braking to the limit takes it down, and it stays down while the train keeps it.
  d.gm->trainSlider->setValue(8.0f);
  while (d.follower->followSpeed() > 10.0f && frames++ < 60 * 120) d.frame();
  d.frame();
  EXPECT_FALSE(d.warning());
  for (int i = 0; i < 180 && d.follower->distance() < d.feature.to; ++i) {
    d.frame();
    ASSERT_FALSE(d.warning()) << "back at " << d.follower->distance() << " m";
  }
}

TEST(DrivingCues, TheJunctionCountdownCountsOnlyWhileTheTrainClosesIn) {
  Drive d(Kind::Junction, 120.0);
  ASSERT_TRUE(d.ready());
  d.gm->trainSlider->setValue(12.0f);
  for (int i = 0; i < 60 * 30 && d.cue().rfind("HOLD", 0) != 0; ++i) d.frame();
  ASSERT_EQ(d.cue().rfind("HOLD", 0), 0u) << d.cue();
  EXPECT_NE(d.cue().find(" s"), std::string::npos) << "seconds while it moves: " << d.cue();
  // Crawling with the brake held (the brake lets go of the slider at 1 m/s): metres, not a
  // count of seconds that runs while the train stands.
  d.gm->trainSlider->setValue(0.6f);
  for (int i = 0; i < 60 * 10 && d.follower->followSpeed() > 0.7f; ++i) d.frame();
  for (int i = 0; i < 120; ++i) {
    d.frame();
    ASSERT_EQ(d.cue().find(" s"), std::string::npos) << d.cue();
    ASSERT_NE(d.cue().find(" m"), std::string::npos) << d.cue();
  }
}

TEST(DrivingCues, EveryAidGoesWithAMishap) {
  Drive d(Kind::Junction, 50.0);
  ASSERT_TRUE(d.ready());
  d.gm->trainSlider->setValue(12.0f);
  for (int i = 0; i < 30; ++i) d.frame();
  ASSERT_TRUE(d.aids->junctionPanel->activeSelf());
  d.gm->noteMishap("WrongTurn");
  d.frame();
  EXPECT_FALSE(d.aids->junctionPanel->activeSelf());
  EXPECT_FALSE(d.aids->aheadPanel->activeSelf());
  EXPECT_FALSE(d.warning());
}

// Near the station only its line is left: the box is one row tall, not three rows with two empty.
TEST(DrivingCues, TheAheadBoxHoldsOnlyTheLinesThatSaySomething) {
  Drive d(Kind::StopPoint, 200.0);
  ASSERT_TRUE(d.ready());
  d.frame();
  d.frame();
  int lines = 0;
  for (const sb::Ref<sb::Text>* t :
       {&d.aids->stationText, &d.aids->limitText, &d.aids->crossingText})
    if (!(*t)->text.empty()) ++lines;
  ASSERT_GE(lines, 1);
  EXPECT_LT(lines, 3) << "the station is the last thing on city 1";
  const sb::UIRect* box = d.aids->aheadPanel->getComponent<sb::UIRect>();
  EXPECT_FLOAT_EQ(box->size.y, 2 * d.aids->boxPadding + lines * d.aids->rowHeight);
  EXPECT_EQ(d.aids->stationText->object().getComponent<sb::UIRect>()->position.y,
            -d.aids->boxPadding - 0.5f * d.aids->rowHeight);
}

// A train stopped short of the station is told to creep on once it has stood there a while, and
// the distance comes back as soon as it moves again.
TEST(DrivingCues, AStopShortOfTheMarkSaysToCreepForward) {
  Drive d(Kind::StopPoint, 8.0);
  ASSERT_TRUE(d.ready());
  d.gm->trainSlider->setValue(0.0f);
  const auto creep = [&] { return d.aids->stationText->text.find("Creep") != std::string::npos; };
  const int standing = static_cast<int>(d.aids->creepSeconds * 60);
  for (int i = 0; i < standing - 30; ++i) d.frame();
  EXPECT_FALSE(creep()) << d.aids->stationText->text;
  EXPECT_NE(d.aids->stationText->text.find("STATION"), std::string::npos);
  for (int i = 0; i < 60; ++i) d.frame();
  EXPECT_TRUE(creep()) << d.aids->stationText->text;
  d.gm->trainSlider->setValue(3.0f);
  for (int i = 0; i < 40 && creep(); ++i) d.frame();
  EXPECT_FALSE(creep());
}

// A phone buzzes briefly as a junction's hold begins, and longer at a mishap; switched off in the
// settings, never.
TEST(DrivingCues, APhoneBuzzesAtAHoldAndAtAMishapUnlessSwitchedOff) {
  for (const int32_t stored : {0, 1}) {
    SCOPED_TRACE(stored);
    Drive d(Kind::Junction, 120.0);
    ASSERT_TRUE(d.ready());
    d.game.world().store().setInt("Vibration", stored);
    const auto* requests = d.game.world().module<sb::AppRequests>();
    ASSERT_NE(requests, nullptr);
    d.gm->trainSlider->setValue(12.0f);
    const int before = requests->vibrations();
    for (int i = 0; i < 60 * 20 && requests->vibrations() == before; ++i) d.frame();
    if (stored == 1) {
      EXPECT_EQ(requests->vibrations(), before);
      continue;
    }
    ASSERT_EQ(requests->vibrations(), before + 1) << "no buzz as the hold began";
    const int hold = requests->lastVibration();
    d.gm->noteMishap("WrongTurn");
    d.gm->canvas->setActive(false);  // as a wrong turn takes the controls away
    for (int i = 0; i < 5; ++i) d.frame();
    EXPECT_EQ(requests->vibrations(), before + 2) << "one buzz at the mishap, none for the lights";
    EXPECT_GT(requests->lastVibration(), hold);
  }
}

// Paused, nothing of the drive shows: the pause panel is drawn over all of it (the mishap's
// notice too), fully opaque, and so are its buttons.
TEST(DrivingCues, ThePausePanelIsOpaqueAndOnTop) {
  Drive d(Kind::Junction, 50.0);
  ASSERT_TRUE(d.ready());
  d.gm->noteMishap("WrongTurn");
  for (int i = 0; i < 5; ++i) d.frame();
  d.gm->PauseButton();
  d.frame();
  const sb::UIDrawList& list = d.game.world().module<sb::UIModule>()->buildDrawList(1280, 720);
  size_t cover = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    const sb::UIDrawItem& it = list[i];
    if (it.kind == sb::UIDrawItem::Kind::Rect && it.x <= 0 && it.y <= 0 && it.w >= 1280 &&
        it.h >= 720 && it.color.w >= 1.0f)
      cover = i;
  }
  ASSERT_LT(cover, list.size()) << "no opaque panel over the whole drive";
  bool notice = false;
  for (size_t i = 0; i < cover; ++i) notice = notice || list[i].text == "Wrong turn";
  EXPECT_TRUE(notice) << "the notice is under the panel";
  for (size_t i = cover + 1; i < list.size(); ++i) {
    const sb::UIDrawItem& it = list[i];
    EXPECT_NE(it.text, "Wrong turn");
    if (it.kind == sb::UIDrawItem::Kind::Rect) {
      EXPECT_GE(it.color.w, 1.0f) << "see-through";
    }
  }
}

// The loading overlay of the main menu (as every menu has it) and the driving scene's (restart
// and home) are the same, and its block moves in frames of real time even at time scale 0.
TEST(DrivingCues, TheLoadingSignMovesOnEveryScreen) {
  HeadlessGame game("cues");
  for (const char* scene : {"MainMenu", "GamePlay"}) {
    SCOPED_TRACE(scene);
    game.load(scene);
    sb::Object* overlay = nullptr;
    if (scene == std::string("MainMenu")) {
      auto* menu = game.world().findObjectOfType<MainMenu>();
      overlay = menu->loading.get();
      menu->PlayButton();
    } else {
      GameManager* gm = game.world().findObjectOfType<GameManager>();
      overlay = gm->loading.get();
      gm->PauseButton();
      gm->RestartButton();
      game.world().setTimeScale(0.0f);  // the sign does not wait for game time
    }
    ASSERT_NE(overlay, nullptr);
    auto* sign = overlay->getComponent<LoadingIndicator>();
    ASSERT_NE(sign, nullptr) << "a loading overlay without the sign";
    ASSERT_TRUE(overlay->activeInHierarchy());
    const sb::UIRect* block = sign->block->getComponent<sb::UIRect>();
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 60; ++i) {
      game.step();
      low = std::min(low, block->position.x);
      high = std::max(high, block->position.x);
    }
    EXPECT_GT(high - low, sign->travel) << "the block stood still";
  }
}

}  // namespace
}  // namespace game
