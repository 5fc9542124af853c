// UI built from a scene file, as level designers write them: the names and fields the loader
// checks, bindings to game operations, and the scenario queries on the result.

#include <gtest/gtest.h>

#include <algorithm>

#include "ui_fixture.h"

using uitest::Recorder;
using uitest::UiWorld;
using Calls = std::vector<std::string>;

namespace {

// Loads a driving screen from scene text and works it as a player would, to check that the text
// alone is enough to connect controls with operations. Ids in the text tie the buttons to the
// Recorder's operations and the Recorder's speedSlider field to the slider. The tests load it,
// find a control by its bound operation or field, send pointer or key input, run a frame and then
// read the calls noted by the Recorder. Element pointers belong to one load, so they are looked up
// again after a reload.
const char* kDriving = R"({"objects": [
  {"name": "Controller", "id": "gm", "components": [
    {"type": "Recorder", "speedSlider": {"ref": "speed", "component": "Slider"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
    {"name": "Speed", "id": "speed", "components": [
      {"type": "UIRect", "anchor": [0, 0.5, 0], "position": [80, 0, 0], "size": [80, 400, 0]},
      {"type": "Slider", "minValue": 0, "maxValue": 20, "value": 50, "vertical": true},
      {"type": "KeyBinding", "key": "Up", "sliderStep": 12}]},
    {"name": "Brake", "components": [
      {"type": "UIRect", "anchor": [1, 0, 0], "pivot": [1, 0, 0], "position": [-20, 20, 0],
       "size": [140, 140, 0]},
      {"type": "Image", "color": [0.8, 0.1, 0.1], "cornerRadius": 20},
      {"type": "HoldButton",
       "onPress": [{"target": {"ref": "gm", "component": "Recorder"}, "call": "Down"}],
       "onRelease": [{"target": {"ref": "gm", "component": "Recorder"}, "call": "Up"}]},
      {"type": "KeyBinding", "key": "Space"}]},
    {"name": "Level3", "components": [
      {"type": "UIRect", "anchor": [0.5, 0.5, 0], "size": [120, 120, 0]},
      {"type": "Image"},
      {"type": "Button", "onClick": [
        {"target": {"ref": "gm", "component": "Recorder"}, "call": "Pick", "arg": 3}]}],
     "children": [
      {"name": "Label", "components": [
        {"type": "UIRect", "stretch": true, "size": [0, 0, 0]},
        {"type": "Text", "text": "3", "fontSize": 40, "bold": true, "alignment": "center"}]}]}
  ]}
]})";

TEST(SceneFile, ADrivingScreenLoadsAndDrivesItsBindings) {
  UiWorld t;
  std::string errors;
  ASSERT_TRUE(t.world.loadSceneText(kDriving, "Driving.json", &errors)) << errors;
  // The scene brings its own Recorder, and its bindings call that one. The calls are therefore
  // read from gm and not from the fixture's recorder.
  auto* gm = t.world.findObjectOfType<Recorder>();
  ASSERT_NE(gm, nullptr);

  sb::Slider* speed = t.driver->findSlider("Recorder", "speedSlider");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->value(), 20);  // the scene's 50, kept within 0..20
  EXPECT_TRUE(speed->vertical);

  sb::Button* level = t.driver->findButton("Recorder", "Pick", "3");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(t.driver->isPressable(*level));  // its label does not take the pointer
  t.driver->tapElement(*level);
  t.frame();
  EXPECT_EQ(gm->calls, Calls{"Pick 3"});

  sb::HoldButton* brake = t.driver->findHoldButton("Recorder", "Down");
  ASSERT_NE(brake, nullptr);
  // The press and the release each get a frame of their own, which gives one Down and then one Up
  // through the key binding beside the HoldButton.
  t.world.input().push(sb::KeyEvent{"Space", true});
  t.frame();
  t.world.input().push(sb::KeyEvent{"Space", false});
  t.frame();
  EXPECT_EQ(gm->calls, (Calls{"Pick 3", "Down", "Up"}));

  ASSERT_TRUE(t.driver->dragSlider(*speed, 4));
  t.frame();
  EXPECT_EQ(speed->value(), 4);

  const sb::UIDrawList& list = t.ui->buildDrawList(1280, 720);
  // The scene holds a single Text, so the first text item in the list is the label of Level3.
  auto label = std::find_if(list.begin(), list.end(), [](const sb::UIDrawItem& i) {
    return i.kind == sb::UIDrawItem::Kind::Text;
  });
  ASSERT_NE(label, list.end());
  EXPECT_EQ(label->text, "3");
  EXPECT_TRUE(label->bold);
  // A stretched rect treats its size as a change to the parent's; with 0 the label is exactly as
  // wide as its 120 px button.
  EXPECT_FLOAT_EQ(label->w, 120);  // stretched over its button
}

TEST(SceneFile, ReloadingTheSceneReplacesTheElements) {
  UiWorld t;
  ASSERT_TRUE(t.world.loadSceneText(kDriving, "Driving.json"));
  sb::HoldButton* first = t.driver->findHoldButton("Recorder", "Down");
  ASSERT_NE(first, nullptr);
  // Leaves a pointer down on the old brake while the scene is replaced under it.
  ASSERT_TRUE(t.driver->holdElement(*first));
  t.frame();
  ASSERT_TRUE(t.world.loadSceneText(kDriving, "Driving.json"));
  t.frame();
  // Looked up afresh because the reload replaces the elements; first is not used again after it.
  sb::HoldButton* second = t.driver->findHoldButton("Recorder", "Down");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->held());  // the old finger does not carry over to the new button
  EXPECT_TRUE(t.driver->isPressable(*second));
  t.driver->tapElement(*t.driver->findButton("Recorder", "Pick", "3"));
  t.frame();
  // This Recorder is new and starts with no calls, so the Down sent to the old one is absent. A
  // finger carried over to the new brake would have added another.
  EXPECT_EQ(t.world.findObjectOfType<Recorder>()->calls, Calls{"Pick 3"});
}

}  // namespace
