// What the scenario runner asks: which button is bound to an operation, can a player tap it, and
// driving it through the real pointer path.

#include <gtest/gtest.h>

#include "ui_fixture.h"

using uitest::Rect;
using uitest::UiWorld;
using Calls = std::vector<std::string>;

namespace {

// A level grid: ten buttons calling Pick(k), the first `unlocked` enabled.
std::vector<sb::Button*> levelGrid(UiWorld& t, sb::Object& canvas, int unlocked) {
  std::vector<sb::Button*> levels;
  for (int k = 1; k <= 10; ++k) {
    // Five columns, 110 px apart, and two rows, 120 px apart, hung from the top-left corner.
    // Integer division picks the row: k = 7 has column 6 % 5 = 1 and row 6 / 5 = 1, so it sits at
    // (210, -320).
    Rect r{0, 1, 100.0f + 110.0f * ((k - 1) % 5), -200.0f - 120.0f * ((k - 1) / 5), 100, 100};
    sb::Button& b = t.button(canvas, "Level" + std::to_string(k), r, "Pick", k);
    // Locked levels are disabled, not hidden: they keep their place in the grid and in the
    // returned list, where level k is at index k - 1.
    b.setEnabled(k <= unlocked);
    levels.push_back(&b);
  }
  return levels;
}

TEST(Queries, FindButtonMatchesTheOperationAndItsArgument) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  auto levels = levelGrid(t, canvas, 3);
  // The argument is asked for as text although the button was bound with the integer 3.
  EXPECT_EQ(t.driver->findButton("Recorder", "Pick", "3"), levels[2]);
  EXPECT_EQ(t.driver->findButton("Recorder", "Pick", "1"), levels[0]);
  EXPECT_EQ(t.driver->findButton("Recorder", "Pick", "4"), nullptr);  // locked
  EXPECT_EQ(t.driver->findButton("Recorder", "Pick", "11"), nullptr);
  EXPECT_NE(t.driver->findButton("Recorder", "Pick"), nullptr);  // any argument
  EXPECT_EQ(t.driver->findButton("Recorder", "Click"), nullptr);
  EXPECT_EQ(t.driver->findButton("Other", "Pick", "3"), nullptr);

  ASSERT_TRUE(t.driver->tapElement(*levels[2]));
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Pick 3"});
}

TEST(Queries, FindButtonPrefersTheOneAPlayerCanReach) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  // Two settings buttons bound alike; the first sits under a dialog.
  sb::Button& covered = t.button(canvas, "SettingsA", {0.25f, 0.5f, 0, 0, 100, 100}, "Click");
  // Created between the two buttons and centred on the first. Its 300 px square hides all of
  // SettingsA, while SettingsB is half a window away.
  t.element(canvas, "Dialog", {0.25f, 0.5f, 0, 0, 300, 300}).addComponent<sb::Image>();
  sb::Button& open = t.button(canvas, "SettingsB", {0.75f, 0.5f, 0, 0, 100, 100}, "Click");
  EXPECT_FALSE(t.driver->isPressable(covered));
  // SettingsA was created first and matches too, so the first match in scene order would be the
  // wrong answer.
  EXPECT_EQ(t.driver->findButton("Recorder", "Click"), &open);
  open.object().setActive(false);
  // Only the covered one is left: found, but not pressable, and tapping it does nothing.
  sb::Button* found = t.driver->findButton("Recorder", "Click");
  ASSERT_EQ(found, &covered);
  EXPECT_FALSE(t.driver->isPressable(*found));
  t.driver->tapElement(*found);
  t.frame();
  EXPECT_TRUE(t.recorder->calls.empty());
}

TEST(Queries, HoldAndReleaseThroughThePointerPath) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  t.holdButton(canvas, "Brake", {1, 0, -100, 100, 120, 120}, "Down", "Up");
  t.holdButton(canvas, "Left", {0, 0, 100, 100, 120, 120}, "LeftDown", "LeftUp");
  sb::HoldButton* brake = t.driver->findHoldButton("Recorder", "Down");
  sb::HoldButton* left = t.driver->findHoldButton("Recorder", "LeftDown");
  ASSERT_NE(brake, nullptr);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(t.driver->findHoldButton("Recorder", "Up"), nullptr);  // found by the press binding
  EXPECT_TRUE(t.driver->holdElement(*brake));
  // No frame has run since the first hold, so the driver itself has to remember which elements it
  // holds.
  EXPECT_FALSE(t.driver->holdElement(*brake));  // already held
  EXPECT_TRUE(t.driver->holdElement(*left));
  t.frame();
  EXPECT_TRUE(brake->held());
  EXPECT_TRUE(left->held());
  EXPECT_TRUE(t.driver->releaseElement(*brake));
  EXPECT_FALSE(t.driver->releaseElement(*brake));
  t.frame();
  // No LeftUp in the list: releasing the brake lifts only the brake's own pointer.
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "LeftDown", "Up"}));
  EXPECT_TRUE(left->held());
}

TEST(Queries, DragSliderReachesTheExactValueUnlessCovered) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Slider& s = t.slider(canvas, "Speed", {0, 0.5f, 80, 0, 80, 400}, 0, 30);
  s.vertical = true;
  // findSlider goes by the name of the component's field that refers to the slider, so the field
  // has to be set before the query.
  t.recorder->speedSlider = &s;
  sb::Slider* found = t.driver->findSlider("Recorder", "speedSlider");
  ASSERT_EQ(found, &s);
  // calls is a field of the recorder too, but it does not refer to a slider.
  EXPECT_EQ(t.driver->findSlider("Recorder", "calls"), nullptr);
  EXPECT_EQ(t.driver->findSlider("Nothing", "speedSlider"), nullptr);

  ASSERT_TRUE(t.driver->dragSlider(s, 7.3f));
  t.frame();
  // Compared exactly. If 400 px stand for 30 units, a pixel is worth 0.075, and 7.3 falls between
  // two pixels, so a drag rounded to whole pixels would miss it.
  EXPECT_EQ(s.value(), 7.3f);
  ASSERT_TRUE(t.driver->dragSlider(s, 99));  // past the end: the top, clamped
  t.frame();
  EXPECT_EQ(s.value(), 30);

  t.panel(canvas, "PausePanel");
  EXPECT_FALSE(t.driver->isPressable(s));
  // The return value is left unchecked; what counts is that the covered slider keeps its 30.
  t.driver->dragSlider(s, 5);
  t.frame();
  EXPECT_EQ(s.value(), 30);
}

TEST(Queries, ArgumentsReadAsText) {
  EXPECT_EQ(sb::ScriptedDriver::argText(sb::Value(int32_t{7})), "7");
  EXPECT_EQ(sb::ScriptedDriver::argText(sb::Value(0.5f)), "0.5");
  EXPECT_EQ(sb::ScriptedDriver::argText(sb::Value(std::string("rewardedVideo"))), "rewardedVideo");
  EXPECT_EQ(sb::ScriptedDriver::argText(sb::Value(true)), "true");
  // An empty value reads as empty text, and 0.5 above comes out without trailing zeros.
  EXPECT_EQ(sb::ScriptedDriver::argText(sb::Value()), "");
}

}  // namespace
