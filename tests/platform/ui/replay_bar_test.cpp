// The replay bar's SKIP TO END and LEAVE give a finger the same target as every control: a tap
// just inside the grown target's edge works the button, one past it nothing, and the mouse stays
// exact.

#include <gtest/gtest.h>

#include "platform/replay/journal_watch.h"

namespace {

using sb::ReplayBarButton;

TEST(ReplayBar, AFingerWorksEachButtonUpToItsTargetEdge) {
  // 640×360: the buttons are drawn 22 px tall, so a 48 px target reaches 13 px above and below.
  const sb::UIViewport v{640, 360, 0.5f};
  struct Case {
    const char* what;
    ReplayBarButton button;
    glm::vec2 offset;  // from the bottom centre of the button's drawn box
    float target;
    ReplayBarButton expected;
  };
  const Case cases[] = {
      {"SKIP, 12 px under", ReplayBarButton::Skip, {0, 12}, 48, ReplayBarButton::Skip},
      {"LEAVE, 12 px under", ReplayBarButton::Leave, {0, 12}, 48, ReplayBarButton::Leave},
      {"LEAVE, 12 px over its top", ReplayBarButton::Leave, {0, -34}, 48, ReplayBarButton::Leave},
      {"SKIP, past the target", ReplayBarButton::Skip, {0, 14}, 48, ReplayBarButton::None},
      {"the mouse 4 px under", ReplayBarButton::Leave, {0, 4}, 0, ReplayBarButton::None},
      {"the mouse inside", ReplayBarButton::Leave, {0, -1}, 0, ReplayBarButton::Leave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sb::WindowRect box = sb::replayBarBox(v, c.button);
    const glm::vec2 at{box.x + box.w / 2 + c.offset.x, box.y + box.h + c.offset.y};
    EXPECT_EQ(sb::replayBarButtonAt(v, at, c.target), c.expected);
  }
}

}  // namespace
