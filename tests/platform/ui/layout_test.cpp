// Layout in reference pixels, scaled to the window; the draw list in draw order.

#include <gtest/gtest.h>

#include "ui_fixture.h"

using uitest::Rect;
using uitest::UiWorld;

namespace {

// A 100×60 button 20 px in from the bottom-right corner (reference pixels).
const Rect kBottomRight{1, 0, -20, 20, 100, 60, 1, 0};

struct WindowCase {
  int w, h;
  float scale;  // expected window px per reference px
};

TEST(Layout, ABottomRightButtonKeepsItsPlaceAcrossWindowSizes) {
  const WindowCase cases[] = {{1280, 720, 1.0f},
                              {1920, 1080, 1.5f},
                              {640, 360, 0.5f},
                              {2560, 720, 1.0f},  // wider: the smaller ratio, right edge kept
                              {1280, 1440, 1.0f}};
  for (const WindowCase& c : cases) {
    UiWorld t;
    t.setWindow(c.w, c.h);
    sb::Object& canvas = t.canvas("Canvas");
    sb::Button& b = t.button(canvas, "Next", kBottomRight, "Click");
    glm::vec2 centre = *t.driver->centerOf(b);
    float s = c.scale;
    EXPECT_FLOAT_EQ(centre.x, c.w - (20 + 50) * s) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(centre.y, c.h - (20 + 30) * s) << c.w << "x" << c.h;
    const sb::UIDrawList& list = t.ui->buildDrawList(c.w, c.h);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].w, 100 * s);
    EXPECT_FLOAT_EQ(list[0].h, 60 * s);
    // The real pointer path finds it where it is drawn.
    t.driver->tap(centre);
    t.frame();
    EXPECT_EQ(t.recorder->calls.size(), 1u) << c.w << "x" << c.h;
  }
}

TEST(Layout, SameRelativePlaceAt720pAnd1080p) {
  glm::vec2 relative[2];
  int sizes[2][2] = {{1280, 720}, {1920, 1080}};
  for (int i = 0; i < 2; ++i) {
    UiWorld t;
    t.setWindow(sizes[i][0], sizes[i][1]);
    sb::Object& canvas = t.canvas("Canvas");
    sb::Button& b = t.button(canvas, "Next", kBottomRight, "Click");
    relative[i] = *t.driver->centerOf(b) / glm::vec2(sizes[i][0], sizes[i][1]);
  }
  EXPECT_FLOAT_EQ(relative[0].x, relative[1].x);
  EXPECT_FLOAT_EQ(relative[0].y, relative[1].y);
}

TEST(Layout, MatchWidthOrHeightBlendsTheRatios) {
  UiWorld t;
  sb::Object& o = t.canvas("Canvas");
  auto* canvas = o.getComponent<sb::Canvas>();
  canvas->matchSmaller = false;
  canvas->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(canvas->scaleFor({2560, 720}), 2.0f);
  canvas->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(canvas->scaleFor({2560, 720}), 1.0f);
  canvas->matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas->scaleFor({2560, 720}), std::sqrt(2.0f), 1e-5f);
}

TEST(Layout, NestedRectsPlaceChildrenInsideTheirParent) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  // A 400×300 panel whose bottom-left corner sits at reference (100, 50).
  sb::Object& panel = t.element(canvas, "Panel", {0, 0, 100, 50, 400, 300, 0, 0});
  // Its top-right child, 10 px in.
  sb::Object& child = t.element(panel, "Close", {1, 1, -10, -10, 40, 40, 1, 1});
  child.addComponent<sb::Image>();
  // A stretched child that fills the panel less 20 px each way.
  sb::Object& inset = t.element(panel, "Inset", {});
  inset.getComponent<sb::UIRect>()->stretch = true;
  inset.getComponent<sb::UIRect>()->size = {-40, -40, 0};
  inset.addComponent<sb::Image>();

  const sb::UIDrawList& list = t.ui->buildDrawList(1280, 720);
  ASSERT_EQ(list.size(), 2u);
  // Reference x 100+400-10-40 = 450; top edge at y 50+300-10 = 340 (+y up) → window y 380.
  EXPECT_FLOAT_EQ(list[0].x, 450);
  EXPECT_FLOAT_EQ(list[0].y, 380);
  EXPECT_FLOAT_EQ(list[1].x, 120);
  EXPECT_FLOAT_EQ(list[1].w, 360);
  EXPECT_FLOAT_EQ(list[1].y, 720 - 50 - 300 + 20);
  EXPECT_FLOAT_EQ(list[1].h, 260);
}

TEST(DrawList, ListsVisibleItemsInDrawOrderWithScaledSizes) {
  UiWorld t;
  sb::Object& top = t.canvas("Top", 5);  // created first, drawn last
  sb::Image& shade = t.panel(top, "Shade");
  shade.color = {0, 0, 0};
  shade.alpha = 0.5f;
  sb::Object& menu = t.canvas("Menu", 0);
  sb::Image& back = t.panel(menu, "Back");
  back.cornerRadius = 12;
  back.outlineWidth = 2;
  sb::Object& labelObj = t.element(back.object(), "Money", {0.5f, 1, 0, -40, 300, 50});
  auto* label = labelObj.addComponent<sb::Text>();
  label->text = "  $100";
  label->fontSize = 30;
  label->align = sb::TextAlign::Left;
  sb::Object& hidden = t.element(menu, "Hidden", {});
  hidden.addComponent<sb::Image>();
  hidden.setActive(false);
  sb::Button& play = t.button(menu, "Play", {0.5f, 0.5f, 0, 0, 200, 80}, "Click");
  play.interactable = false;
  play.disabledColor = {0.5f, 0.5f, 0.5f};

  bool overlayDrawn = false;
  sb::UIOverlay banner;
  banner.draw = [&](sb::UIDrawList& l, const sb::UIViewport& v) {
    overlayDrawn = true;
    l.addRect(0, 0, 320 * v.scale, 50 * v.scale, glm::vec4(1));
  };
  t.ui->addOverlay(banner);

  const sb::UIDrawList& list = t.ui->buildDrawList(1920, 1080);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].kind, sb::UIDrawItem::Kind::Rect);  // Back
  EXPECT_FLOAT_EQ(list[0].radius, 18);
  EXPECT_FLOAT_EQ(list[0].outlineWidth, 3);
  EXPECT_EQ(list[1].kind, sb::UIDrawItem::Kind::Text);  // Money, on its panel
  EXPECT_EQ(list[1].text, "  $100");
  EXPECT_FLOAT_EQ(list[1].fontSize, 45);
  EXPECT_EQ(list[1].align, sb::TextAlign::Left);
  EXPECT_GT(list[1].textWidth, 0);
  EXPECT_FLOAT_EQ(list[2].color.x, 0.5f);  // Play, tinted as disabled; Hidden skipped
  EXPECT_FLOAT_EQ(list[2].w, 300);
  EXPECT_FLOAT_EQ(list[3].color.w, 0.5f);  // Shade, from the higher canvas
  EXPECT_FLOAT_EQ(list[3].w, 1920);
  EXPECT_TRUE(overlayDrawn);
  EXPECT_FLOAT_EQ(list[4].w, 480);  // the banner last
}

}  // namespace
