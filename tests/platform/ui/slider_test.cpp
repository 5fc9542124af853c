// The slider keeps its value within its bounds whatever writes it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui_fixture.h"

using uitest::UiWorld;

namespace {

struct ClampCase {
  const char* name;
  float min, max, write, expected;
};

TEST(Slider, WritesAreClampedToTheBounds) {
  const ClampCase cases[] = {
      {"inside", 0, 20, 7.5f, 7.5f},          {"below min", 0, 20, -3, 0},
      {"above max", 0, 20, 25, 20},           {"exactly max", 0, 20, 20, 20},
      {"negative range", -10, -2, 0, -2},     {"negative below", -10, -2, -50, -10},
      {"equal bounds", 5, 5, 9, 5},           {"huge", 0, 1, 1e30f, 1},
      {"minus infinity", 0, 1, -INFINITY, 0},
  };
  for (const ClampCase& c : cases) {
    UiWorld t;
    sb::Object& canvas = t.canvas("Canvas");
    sb::Slider& s = t.slider(canvas, "S", {}, c.min, c.max);
    s.setValue(c.write);
    EXPECT_EQ(s.value(), c.expected) << c.name;
  }
}

TEST(Slider, SceneAndCodeWritesGoThroughTheSameClamp) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Slider& s = t.slider(canvas, "S", {}, 0, 20);
  const sb::FieldInfo* value = s.type().field("value");
  ASSERT_NE(value, nullptr);
  value->set(s, sb::Value(40.0f));
  EXPECT_EQ(s.value(), 20.0f);
  value->set(s, sb::Value(-1.0));  // scene files give doubles
  EXPECT_EQ(s.value(), 0.0f);
  EXPECT_EQ(std::get<float>(value->get(s)), 0.0f);
}

// A scene file may write a slider's value before its range: the value is set after the range
// whatever the order of the keys, so it is not clamped to the default range on the way.
TEST(Slider, SceneValueIsKeptWhateverTheKeyOrder) {
  const char* orders[] = {
      R"("value": 9, "maxValue": 12, "minValue": 2)",
      R"("maxValue": 12, "value": 9, "minValue": 2)",
      R"("minValue": 2, "maxValue": 12, "value": 9)",
  };
  for (const char* fields : orders) {
    UiWorld t;
    const std::string scene = std::string(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas"}], "children": [{"name": "S", "components": [{"type": "UIRect"},
      {"type": "Slider", )") + fields +
                              "}]}]}]}";
    std::string errors;
    ASSERT_TRUE(t.world.loadSceneText(scene, "Slider.json", &errors)) << errors;
    auto* s = t.world.findObjectOfType<sb::Slider>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->minValue(), 2) << fields;
    EXPECT_EQ(s->maxValue(), 12) << fields;
    EXPECT_EQ(s->value(), 9) << fields;
  }
}

TEST(Slider, ChangingABoundClampsTheValueAndMovesTheOtherBound) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Slider& s = t.slider(canvas, "S", {}, 0, 10);
  s.setValue(8);
  s.setMaxValue(5);
  EXPECT_EQ(s.value(), 5);
  s.setMinValue(7);  // above the maximum: the maximum follows
  EXPECT_EQ(s.minValue(), 7);
  EXPECT_EQ(s.maxValue(), 7);
  EXPECT_EQ(s.value(), 7);
  s.setMaxValue(3);  // below the minimum: the minimum follows
  EXPECT_EQ(s.minValue(), 3);
  EXPECT_EQ(s.value(), 3);
}

TEST(Slider, NaNWritesChangeNothing) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Slider& s = t.slider(canvas, "S", {}, 0, 10);
  s.setValue(4);
  s.setValue(NAN);
  s.setMinValue(NAN);
  s.setMaxValue(NAN);
  EXPECT_EQ(s.value(), 4);
  EXPECT_EQ(s.minValue(), 0);
  EXPECT_EQ(s.maxValue(), 10);
}

TEST(Slider, DraggingAVerticalSliderMapsBottomToMinAndTopToMax) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  // 1280×720 at scale 1: the slider spans y 160..560 in window pixels, x 40..120; its 40 px
  // handle keeps inside, so the handle's centre runs from y 540 (min) to 180 (max).
  sb::Slider& s = t.slider(canvas, "S", {0, 0.5f, 80, 0, 80, 400}, 0, 20);
  s.vertical = true;
  t.driver->pointerDown(0, {80, 450});  // a quarter up, off the handle: the handle comes there
  t.frame();
  EXPECT_FLOAT_EQ(s.value(), 5);
  t.driver->pointerMove(0, {80, 270});  // three quarters up
  t.frame();
  EXPECT_FLOAT_EQ(s.value(), 15);
  t.driver->pointerMove(0, {80, 0});  // dragged past the top: clamped
  t.frame();
  EXPECT_EQ(s.value(), 20);
  t.driver->pointerMove(0, {300, 700});  // off the track sideways and below: still dragging
  t.frame();
  EXPECT_EQ(s.value(), 0);
  t.driver->pointerMove(0, {80, 0});
  t.frame();
  t.driver->pointerUp(0, {80, 0});
  t.driver->pointerMove(0, {80, 560});  // the finger is up: moves no longer drag
  t.frame();
  EXPECT_EQ(s.value(), 20);
}

// The handle is drawn wholly inside the slider and pressing anywhere on it grabs it where it is:
// no jump on the press, and the drag moves it by as much as the finger moves. At the minimum
// the handle's lowest pixels are still inside the slider, where a press takes them.
TEST(Slider, PressingTheHandleGrabsItWithoutAJump) {
  struct Case {
    const char* name;
    float value;    // where the handle is
    float pressAt;  // window y of the press, on the drawn handle
  };
  // Handle centres: y 540 at 0, 360 at 10, 180 at 20; the handle reaches 20 px either way.
  const Case cases[] = {
      {"bottom edge of the handle at the minimum", 0, 559},
      {"top edge of the handle at the minimum", 0, 521},
      {"middle of the handle half way", 10, 360},
      {"low on the handle half way", 10, 378},
      {"top edge of the handle at the maximum", 20, 161},
  };
  for (const Case& c : cases) {
    UiWorld t;
    sb::Object& canvas = t.canvas("Canvas");
    sb::Slider& s = t.slider(canvas, "S", {0, 0.5f, 80, 0, 80, 400}, 0, 20);
    s.vertical = true;
    s.setValue(c.value);
    t.driver->pointerDown(0, {80, c.pressAt});
    t.frame();
    EXPECT_FLOAT_EQ(s.value(), c.value) << c.name << ": the press moved the handle";
    const float up = c.value < 20 ? -72.0f : 72.0f;  // 72 px is 4 units (360 px for 20)
    t.driver->pointerMove(0, {80, c.pressAt + up});
    t.frame();
    EXPECT_NEAR(s.value(), c.value + (c.value < 20 ? 4.0f : -4.0f), 1e-4f) << c.name;
    t.driver->pointerUp(0, {80, c.pressAt + up});
    t.frame();
  }
}

TEST(Slider, TheDrawnHandleStaysInsideTheSlider) {
  for (float value : {0.0f, 7.0f, 20.0f}) {
    UiWorld t;
    sb::Object& canvas = t.canvas("Canvas");
    sb::Slider& s = t.slider(canvas, "S", {0, 0.5f, 80, 0, 80, 400}, 0, 20);
    s.vertical = true;
    s.setValue(value);
    const sb::UIDrawList& list = t.ui->buildDrawList(1280, 720);
    ASSERT_FALSE(list.empty());
    const sb::UIDrawItem& handle = list[list.size() - 1];  // drawn last, over the fill
    EXPECT_GE(handle.y, 160.0f) << value;
    EXPECT_LE(handle.y + handle.h, 560.0f) << value;
  }
}

// The scenario word drags as a finger does and reaches both ends exactly.
TEST(Slider, ScriptedDragsReachBothEnds) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Slider& s = t.slider(canvas, "S", {0, 0.5f, 80, 0, 80, 400}, 0, 30);
  s.vertical = true;
  s.setValue(12.0f);
  for (float target : {0.0f, 30.0f, 0.0f, 17.5f, 30.0f}) {
    ASSERT_TRUE(t.driver->dragSlider(s, target));
    t.frame();
    EXPECT_EQ(s.value(), target);
  }
}

}  // namespace
