// Pointers and keys reach the topmost visible control that reacts, and nothing else.

#include <gtest/gtest.h>

#include <functional>

#include "ui_fixture.h"

using uitest::Rect;
using uitest::UiWorld;
using Calls = std::vector<std::string>;

namespace {

// 200×100 at the centre of a 1280×720 window: window x 540..740, y 310..410.
const Rect kCentre{0.5f, 0.5f, 0, 0, 200, 100};
// The middle of kCentre in window pixels. Several tests stack controls or panels here, so that one
// tap shows which of them gets the pointer.
const glm::vec2 kCentrePoint{640, 360};

TEST(Input, ATapClicksTheButtonOnce) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  t.button(canvas, "Play", kCentre, "Click");
  t.driver->tap(kCentrePoint);
  // Pointer events are queued by the driver and handled in the frame, so the recorder is read
  // after it. The second frame shows that a handled tap is not replayed.
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Click"});
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Click"});
}

TEST(Input, AClickNeedsTheUpOverTheSameButton) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Button& b = t.button(canvas, "Play", kCentre, "Click");
  t.driver->pointerDown(0, kCentrePoint);
  t.frame();
  // The press alone marks the button and calls nothing; the click waits for the release.
  EXPECT_TRUE(b.pressed());
  EXPECT_TRUE(t.recorder->calls.empty());
  t.driver->pointerUp(0, {100, 100});  // let go away from it: no click
  t.frame();
  EXPECT_FALSE(b.pressed());
  EXPECT_TRUE(t.recorder->calls.empty());
}

TEST(Input, APanelOverAButtonBlocksItUntilHidden) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Button& b = t.button(canvas, "Play", kCentre, "Click");
  sb::Image& overlay = t.panel(canvas, "Loading");  // a later sibling: drawn on top
  // No frame has run yet, and none runs between the changes below and their checks, so isPressable
  // has to answer from the scene as it stands at the moment of the call.
  EXPECT_FALSE(t.driver->isPressable(b));
  t.driver->tap(kCentrePoint);
  t.frame();
  EXPECT_TRUE(t.recorder->calls.empty());

  overlay.raycastTarget = false;  // see-through for pointers
  EXPECT_TRUE(t.driver->isPressable(b));
  overlay.raycastTarget = true;

  // Unlike raycastTarget, which keeps the panel in place but lets pointers through, this takes the
  // whole object out, and the same tap now reaches the button.
  overlay.object().setActive(false);
  EXPECT_TRUE(t.driver->isPressable(b));
  t.driver->tap(kCentrePoint);
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Click"});
}

// Dialog is created before Menu, so scene order alone would put it underneath. Its order of 10
// against 0 has to decide.
TEST(Input, AHigherCanvasBlocksALowerOneWhateverTheSceneOrder) {
  UiWorld t;
  sb::Object& top = t.canvas("Dialog", 10);
  t.panel(top, "Shade");
  sb::Object& bottom = t.canvas("Menu", 0);
  sb::Button& b = t.button(bottom, "Play", kCentre, "Click");
  t.driver->tap(kCentrePoint);
  t.frame();
  EXPECT_TRUE(t.recorder->calls.empty());
  EXPECT_FALSE(t.driver->isPressable(b));
  // Disabling the canvas component takes its panel out of the way as well, though the panel itself
  // is still active and enabled.
  top.getComponent<sb::Canvas>()->setEnabled(false);
  EXPECT_TRUE(t.driver->isPressable(b));
}

TEST(Input, AFullScreenOverlayTakesAllInputAndReleasesWhatWasHeld) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Button& play = t.button(canvas, "Play", kCentre, "Click");
  sb::HoldButton& brake = t.holdButton(canvas, "Brake", {1, 0, -100, 100, 100, 100}, "Down", "Up");
  // Gives Play a second way in, so that the overlay can be shown to stop keys as well as pointers.
  sb::KeyBinding* key = play.object().addComponent<sb::KeyBinding>();
  key->key = "Space";
  // Anchored 100 px in from the bottom-right corner, with y counted upwards in the layout, the
  // brake has its centre at window (1180, 620).
  glm::vec2 brakePoint = *t.driver->centerOf(brake);
  t.driver->pointerDown(1, brakePoint);
  t.frame();
  ASSERT_EQ(t.recorder->calls, Calls{"Down"});

  bool adUp = true;
  std::vector<sb::PointerEvent> adGot;
  sb::UIOverlay ad;
  // Answering true for every point is what makes the overlay full-screen. The hooks capture locals
  // by reference, so adUp and adGot have to outlive the overlay's registration.
  ad.covers = [&](glm::vec2, const sb::UIViewport&) { return adUp; };
  ad.onPointer = [&](const sb::PointerEvent& e, const sb::UIViewport&) { adGot.push_back(e); };
  ad.blocksKeys = [&] { return adUp; };
  int id = t.ui->addOverlay(ad);
  // Pointer 1 sends nothing new here: the arrival of the overlay is enough to release the brake,
  // and its Up call is made within this frame.
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));  // the held brake lets go
  EXPECT_FALSE(brake.held());

  t.driver->tap(kCentrePoint);
  t.world.input().push(sb::KeyEvent{"Space", true});
  t.world.input().push(sb::KeyEvent{"Space", false});
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));
  // The down and the up of the one tap. The overlay gets the events that the canvas no longer
  // sees.
  EXPECT_EQ(adGot.size(), 2u);
  EXPECT_FALSE(t.driver->isPressable(play));

  // Removal goes by the id from addOverlay and takes effect at once, with no frame needed before
  // the button can be pressed again.
  t.ui->removeOverlay(id);
  EXPECT_TRUE(t.driver->isPressable(play));
}

// Each way of taking a button out of play, applied to a fresh fixture.
struct Sabotage {
  const char* name;
  // Gets the button and finds the parent or the canvas from there, so it relies on the canvas >
  // group > button nesting that the test builds.
  std::function<void(sb::Button&)> apply;
};

TEST(Input, AButtonThatIsOutOfPlayDoesNotReact) {
  const Sabotage cases[] = {
      {"not interactable", [](sb::Button& b) { b.interactable = false; }},
      {"component disabled", [](sb::Button& b) { b.setEnabled(false); }},
      {"object inactive", [](sb::Button& b) { b.object().setActive(false); }},
      {"parent inactive", [](sb::Button& b) { b.object().parent()->setActive(false); }},
      {"canvas disabled",
       [](sb::Button& b) {
         b.object().parent()->parent()->getComponent<sb::Canvas>()->setEnabled(false);
       }},
  };
  for (const Sabotage& c : cases) {
    UiWorld t;
    sb::Object& canvas = t.canvas("Canvas");
    // A level between canvas and button: the inactive-parent case needs a parent that is not the
    // canvas, and the canvas case climbs exactly two steps.
    sb::Object& group = t.element(canvas, "Group", {0.5f, 0.5f, 0, 0, 1280, 720});
    sb::Button& b = t.button(group, "Play", kCentre, "Click");
    b.object().addComponent<sb::KeyBinding>()->key = "Return";
    // Without this check a button that was out of reach from the start would pass every case.
    ASSERT_TRUE(t.driver->isPressable(b)) << c.name;
    c.apply(b);
    EXPECT_FALSE(t.driver->isPressable(b)) << c.name;
    EXPECT_EQ(t.driver->findButton("Recorder", "Click"), nullptr) << c.name;
    t.driver->tap(kCentrePoint);
    // The key-down alone is enough, since a bound button clicks on it without waiting for the
    // release.
    t.world.input().push(sb::KeyEvent{"Return", true});
    t.frame();
    EXPECT_TRUE(t.recorder->calls.empty()) << c.name;
  }
}

TEST(Input, ADisabledButtonStillCoversTheOneBeneath) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Button& below = t.button(canvas, "Below", kCentre, "Pick", 1);
  sb::Button& locked = t.button(canvas, "Locked", kCentre, "Pick", 2);
  // A disabled button is dead but still drawn and still solid: the tap ends on it and does not
  // fall through to the one below, whereas hiding the object would open the way.
  locked.setEnabled(false);
  t.driver->tap(kCentrePoint);
  t.frame();
  EXPECT_TRUE(t.recorder->calls.empty());
  EXPECT_FALSE(t.driver->isPressable(below));
}

TEST(Input, TwoPointersHoldTwoHoldButtonsIndependently) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::HoldButton& brake = t.holdButton(canvas, "Brake", {1, 0, -100, 100, 120, 120}, "Down", "Up");
  sb::HoldButton& left =
      t.holdButton(canvas, "Left", {0, 0, 100, 100, 120, 120}, "LeftDown", "LeftUp");
  glm::vec2 pb = *t.driver->centerOf(brake), pl = *t.driver->centerOf(left);
  t.driver->pointerDown(1, pb);
  t.driver->pointerDown(2, pl);
  t.frame();
  // The calls come in the order in which the pointers went down.
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "LeftDown"}));
  EXPECT_TRUE(brake.held());
  EXPECT_TRUE(left.held());

  // Each hold button follows the pointer that pressed it, so lifting pointer 1 releases the brake
  // and leaves the other held.
  t.driver->pointerUp(1, pb);
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "LeftDown", "Up"}));
  EXPECT_FALSE(brake.held());
  EXPECT_TRUE(left.held());

  t.frame();  // holding on over frames fires nothing more
  EXPECT_EQ(t.recorder->calls.size(), 3u);
  t.driver->pointerUp(2, pl);
  t.frame();
  EXPECT_EQ(t.recorder->calls.back(), "LeftUp");
}

TEST(Input, AHoldButtonLetsGoWhenThePointerSlidesOffOrItIsHidden) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::HoldButton& brake = t.holdButton(canvas, "Brake", kCentre, "Down", "Up");
  t.driver->pointerDown(3, kCentrePoint);
  t.frame();
  // x becomes 690, inside the button's 540..740, so the hold goes on.
  t.driver->pointerMove(3, kCentrePoint + glm::vec2(50, 0));  // still on it
  t.frame();
  EXPECT_TRUE(brake.held());
  // Leaving the button ends the hold by itself, although the pointer is still down.
  t.driver->pointerMove(3, {10, 10});
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));
  t.driver->pointerMove(3, kCentrePoint);  // coming back does not press again
  // The pointer's hold ended when it slid off, so its lift over the button must not produce a
  // second Up.
  t.driver->pointerUp(3, kCentrePoint);
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));

  t.driver->pointerDown(4, kCentrePoint);
  t.frame();
  // The pointer neither moves nor lifts; hiding the control has to release it in the next frame,
  // or whatever Down started would go on without an Up.
  brake.object().setActive(false);
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up", "Down", "Up"}));

  brake.object().setActive(true);
  t.driver->pointerDown(5, kCentrePoint);
  t.frame();
  // Cancelling lets go immediately: the checks follow with no frame in between.
  t.ui->cancelPointer(5);
  EXPECT_FALSE(brake.held());
  EXPECT_EQ(t.recorder->calls.back(), "Up");
}

TEST(Input, KeyBindingsPressTheirControls) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::HoldButton& brake = t.holdButton(canvas, "Brake", {1, 0, -100, 100, 120, 120}, "Down", "Up");
  // With no target set, a binding works the control on its own object; the slider's binding below
  // sits elsewhere and names its target.
  brake.object().addComponent<sb::KeyBinding>()->key = "Space";
  sb::Button& horn = t.button(canvas, "Horn", {0, 0, 100, 100, 120, 120}, "Click");
  horn.object().addComponent<sb::KeyBinding>()->key = "H";
  sb::Slider& speed = t.slider(canvas, "Speed", {0, 0.5f, 60, 0, 60, 400}, 0, 20);
  auto* up = t.world.createObject("Keys").addComponent<sb::KeyBinding>();  // targets another object
  up->key = "Up";
  up->target = &speed.object();
  // For a slider this is a rate in units per second while the key is down, not a jump per press.
  up->sliderStep = 6.0f;

  t.world.input().push(sb::KeyEvent{"space", true});  // names compare without case
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Down"});
  EXPECT_TRUE(brake.held());
  // A second down without an up between counts as the same press, so no further Down is called.
  t.world.input().push(sb::KeyEvent{"Space", true});  // key repeat
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Down"});
  t.world.input().push(sb::KeyEvent{"Space", false});
  t.frame();
  EXPECT_EQ(t.recorder->calls, (Calls{"Down", "Up"}));

  t.world.input().push(sb::KeyEvent{"H", true});
  // Press and release arrive in one frame, and the click must still be made.
  t.world.input().push(sb::KeyEvent{"H", false});
  t.frame();
  EXPECT_EQ(t.recorder->calls.back(), "Click");

  t.world.input().push(sb::KeyEvent{"Up", true});
  for (int i = 0; i < 30; ++i) t.frame();  // half a second at 6 units per second
  t.world.input().push(sb::KeyEvent{"Up", false});
  // The frames after the release must add nothing. 30 frames at 6/60 give 3.0, and a single extra
  // step would make it 3.1, far outside the tolerance.
  t.frame();
  t.frame();
  EXPECT_NEAR(speed.value(), 3.0f, 1e-3f);
}

TEST(Input, AKeyDoesNothingWhileItsButtonIsHidden) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  sb::Button& pause = t.button(canvas, "Pause", kCentre, "Click");
  // The binding sits on an object that stays active, so it is the hidden target that has to stop
  // the key.
  auto* escape = t.world.createObject("Keys").addComponent<sb::KeyBinding>();
  escape->key = "Escape";
  escape->target = &pause.object();
  pause.object().setActive(false);
  t.world.input().push(sb::KeyEvent{"Escape", true});
  t.frame();
  EXPECT_TRUE(t.recorder->calls.empty());
  pause.object().setActive(true);
  // The key is still down from the first press. Without this release the next down would look like
  // key repeat.
  t.world.input().push(sb::KeyEvent{"Escape", false});
  t.world.input().push(sb::KeyEvent{"Escape", true});
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Click"});
}

}  // namespace

// A finger gets at least the minimum touch target: a small control is also pressed a little
// outside its edges, the nearest one when two are close, never through what covers it, and the
// mouse stays exact.
TEST(Input, AFingerPressesASmallControlJustOutsideItsEdges) {
  // Two 30×30 buttons 10 px apart: A at window x 605..635, B at 645..675, both y 345..375.
  const Rect kA{0.5f, 0.5f, -20, 0, 30, 30};
  // The facing edges are at x 635 and 645, so the areas that a finger can reach overlap in the gap
  // and the nearer edge has to decide: x 642 is 3 px from B and 7 px from A.
  const Rect kB{0.5f, 0.5f, 20, 0, 30, 30};
  // Where a full-size panel goes among the siblings: created before the buttons it lies under
  // them, created after them it covers them.
  enum class Layer { None, Below, Above };
  struct Case {
    const char* what;
    // 0 is the mouse and 1 a finger; only the finger gets the enlarged target.
    int32_t pointer;
    glm::vec2 at;
    Layer panel;
    Calls expected;
  };
  const Case cases[] = {
      {"inside A", 1, {620, 360}, Layer::None, {"Pick 1"}},
      {"8 px left of A", 1, {597, 360}, Layer::None, {"Pick 1"}},
      {"8 px below B", 1, {660, 383}, Layer::None, {"Pick 2"}},
      {"between them, nearer B", 1, {642, 360}, Layer::None, {"Pick 2"}},
      {"past the 48 px target", 1, {560, 360}, Layer::None, {}},
      {"the mouse is exact", 0, {597, 360}, Layer::None, {}},
      {"a backdrop under A", 1, {597, 360}, Layer::Below, {"Pick 1"}},
      {"a panel over A", 1, {597, 360}, Layer::Above, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld t;
    // A 48 px target around a 30 px button reaches (48 - 30) / 2 = 9 px past each edge. The cases
    // at 8 px fall inside it, and x 560, 45 px left of A, falls outside.
    t.ui->setMinTouchTarget(48);
    sb::Object& canvas = t.canvas("Canvas");
    if (c.panel == Layer::Below) t.panel(canvas, "Backdrop");
    t.button(canvas, "A", kA, "Pick", 1);
    t.button(canvas, "B", kB, "Pick", 2);
    if (c.panel == Layer::Above) t.panel(canvas, "Cover");
    t.driver->tap(c.at, c.pointer);
    t.frame();
    EXPECT_EQ(t.recorder->calls, c.expected);
  }
}

// A press that began before a screen appeared never acts on it: a tap that opens the next screen
// and a second tap (a finger, or the mouse events a browser makes from the same touch) handled in
// the same frame, before that screen was drawn, do not reach the control that stands where the
// first one was; from the next frame on, it answers.
TEST(Input, APressNeverActsOnAScreenThatAppearedAfterIt) {
  struct Case {
    const char* what;
    int32_t second;  // the pointer of the second tap
    bool sameFrame;
    Calls expected;
  };
  const Case cases[] = {
      {"the same finger again in the same frame", 1, true, {"Open"}},
      {"the mouse in the same frame", 0, true, {"Open"}},
      {"a finger in the next frame", 1, false, {"Open", "Pick 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld t;
    sb::Object& canvas = t.canvas("Canvas");
    t.button(canvas, "Open", kCentre, "Open");
    sb::Object& next = t.element(canvas, "Next", {0.5f, 0.5f, 0, 0, 1280, 720});
    // Has the same rectangle as Open and comes later in the tree, so once shown it takes any new
    // press at that spot.
    t.button(next, "Level2", kCentre, "Pick", 2);
    next.setActive(false);
    // The object that the Open call brings up; the test starts with it inactive.
    t.recorder->next = sb::Ref<sb::Object>(&next);
    t.frame();
    t.driver->pointerDown(1, kCentrePoint);
    t.driver->pointerUp(1, kCentrePoint);
    // This frame handles the first tap and shows the next screen, so the second tap starts on a
    // screen that is already there. Without it, both taps wait for the same frame and the second
    // must reach neither button.
    if (!c.sameFrame) t.frame();
    t.driver->pointerDown(c.second, kCentrePoint);
    t.driver->pointerUp(c.second, kCentrePoint);
    t.frame();
    // One frame more, so that a click put off instead of dropped would still be recorded.
    t.frame();
    EXPECT_EQ(t.recorder->calls, c.expected);
  }
}

// A finger that went down before the screen changed and lifts after clicks nothing.
TEST(Input, AFingerDownBeforeTheScreenChangedClicksNothingOnIt) {
  UiWorld t;
  sb::Object& canvas = t.canvas("Canvas");
  // Moved 300 px left, to window x 240..440, so that the centre is empty on the first screen and
  // the waiting finger presses nothing there.
  t.button(canvas, "Open", {0.5f, 0.5f, -300, 0, 200, 100}, "Open");
  sb::Object& next = t.element(canvas, "Next", {0.5f, 0.5f, 0, 0, 1280, 720});
  t.button(next, "Level2", kCentre, "Pick", 2);
  next.setActive(false);
  t.recorder->next = sb::Ref<sb::Object>(&next);
  t.frame();
  t.driver->pointerDown(2, kCentrePoint);  // on nothing yet
  t.frame();
  t.driver->tap({340, 360}, 1);  // opens the next screen under the waiting finger
  t.frame();
  // The finger lifts right over Level2, but a click needs its down on the same button, and that
  // down came before the button was shown.
  t.driver->pointerUp(2, kCentrePoint);
  t.frame();
  EXPECT_EQ(t.recorder->calls, Calls{"Open"});
}
