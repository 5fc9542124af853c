// The keyboard on a screen: a key acts through the topmost binding a finger could reach, and keys
// no binding takes move and work the focus.

#include <gtest/gtest.h>

#include "platform/ui/ui_draw_list.h"
#include "ui_fixture.h"

namespace {

using uitest::Rect;
using uitest::UiWorld;
using Calls = std::vector<std::string>;

void press(UiWorld& t, const char* key) {
  t.world.input().push(sb::KeyEvent{key, true});
  t.world.input().push(sb::KeyEvent{key, false});
  t.frame();
}

// The focus ring: the two outline-only rectangles the UI adds after the canvases.
int ringsDrawn(UiWorld& t) {
  const sb::UIDrawList& list = t.ui->buildDrawList(1280, 720);
  int rings = 0;
  for (const sb::UIDrawItem& it : list)
    if (it.kind == sb::UIDrawItem::Kind::Rect && it.color.w == 0.0f && it.outlineWidth > 0.0f)
      ++rings;
  return rings;
}

TEST(Focus, OnlyTheTopmostReachableBindingOfAKeyActs) {
  UiWorld t;
  sb::Object& screen = t.canvas("Screen", 0);
  t.button(screen, "Back", {0, 0, 100, 60, 160, 80}, "Pick", 1)
      .object()
      .addComponent<sb::KeyBinding>()
      ->key = "Escape";
  sb::Object& dialog = t.canvas("Dialog", 20);
  t.panel(dialog, "Dim");  // covers the screen's BACK
  t.button(dialog, "Close", {0.5f, 0.5f, 0, 0, 200, 80}, "Pick", 2)
      .object()
      .addComponent<sb::KeyBinding>()
      ->key = "Escape";
  t.frame();
  press(t, "Escape");
  EXPECT_EQ(t.recorder->calls, Calls{"Pick 2"});
  dialog.setActive(false);
  press(t, "Escape");
  EXPECT_EQ(t.recorder->calls, (Calls{"Pick 2", "Pick 1"}));
}

TEST(Focus, TabAndTheArrowsMoveItAndReturnWorksIt) {
  UiWorld t;
  sb::Object& screen = t.canvas("Screen");
  // Reading order: A B on the top row, C below; D is under a panel and never takes the focus.
  sb::Button& a = t.button(screen, "A", {0.5f, 0.5f, -200, 100, 160, 80}, "Pick", 1);
  t.button(screen, "B", {0.5f, 0.5f, 200, 100, 160, 80}, "Pick", 2);
  t.button(screen, "C", {0.5f, 0.5f, 0, -150, 160, 80}, "Pick", 3);
  t.button(screen, "D", {0, 0, 100, 60, 160, 80}, "Pick", 4);
  sb::Object& cover = t.element(screen, "Cover", {0, 0, 100, 60, 200, 100});
  cover.addComponent<sb::Image>();
  t.frame();
  EXPECT_EQ(ringsDrawn(t), 0);

  press(t, "Return");  // shows where the focus starts, works nothing
  EXPECT_TRUE(t.recorder->calls.empty());
  EXPECT_EQ(ringsDrawn(t), 2);
  EXPECT_EQ(t.ui->focused(), &a);
  press(t, "Return");
  press(t, "Tab");
  press(t, "Space");
  press(t, "Tab");
  press(t, "Return");
  press(t, "Tab");  // round to the first again, past D
  press(t, "Return");
  EXPECT_EQ(t.recorder->calls, (Calls{"Pick 1", "Pick 2", "Pick 3", "Pick 1"}));

  press(t, "Right");
  press(t, "Return");
  press(t, "Down");
  press(t, "Return");
  press(t, "Left");  // nothing lies left of C but A, up there
  press(t, "Return");
  EXPECT_EQ(t.recorder->calls,
            (Calls{"Pick 1", "Pick 2", "Pick 3", "Pick 1", "Pick 2", "Pick 3", "Pick 1"}));

  // A finger takes over: the ring goes.
  t.driver->tap(t.ui->laidOut().nodes()[0].window.center());
  t.frame();
  EXPECT_EQ(ringsDrawn(t), 0);
  EXPECT_EQ(t.ui->focused(), nullptr);
}

TEST(Focus, AHoldButtonIsHeldWhileTheKeyIs) {
  UiWorld t;
  sb::Object& screen = t.canvas("Screen");
  sb::HoldButton& hold = t.holdButton(screen, "Hold", {0.5f, 0.5f, 0, 0, 200, 100}, "Down", "Up");
  t.frame();
  press(t, "Tab");
  t.world.input().push(sb::KeyEvent{"Return", true});
  for (int i = 0; i < 5; ++i) t.frame();
  EXPECT_TRUE(hold.held());
  t.world.input().push(sb::KeyEvent{"Return", false});
  t.frame();
  EXPECT_FALSE(hold.held());
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));
}

}  // namespace
