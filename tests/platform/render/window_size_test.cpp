// A real window on a virtual display (Xvfb): the sizes the renderer and the UI use follow
// fullscreen changes, and the window takes a phone's shapes while a finger's target stays 9 mm. Its
// own process, so that it opens the only window of its run (a process that opens several in a
// row on the virtual display sometimes finds no display for a later one).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/world.h"
#include "platform/render/window.h"
#include "platform/store/memory_store.h"

namespace sb {
namespace {

// F11 and back: the sizes the UI and the renderer use follow the window, whichever way it went
// (the display is 1280x720; the window opens smaller, above its minimum).
TEST(Window, FollowsFullscreenAndKeepsItsControlsUsable) {
  WindowOptions options;
  options.width = 1100;
  options.height = 620;
  std::string error;
  auto window = Window::open(options, error);
  ASSERT_NE(window, nullptr) << error;
  MemoryStore store;
  World world(store);
  // Frames until the window reports `want` (up to 2 s: the display server answers in its own
  // time), then a few more.
  auto settle = [&](glm::ivec2 want) {
    for (int i = 0; i < 200 && window->drawableSize() != want; ++i) {
      window->pumpEvents(world);
      window->swap();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 10; ++i) {
      window->pumpEvents(world);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  settle({1100, 620});
  EXPECT_EQ(window->drawableSize(), glm::ivec2(1100, 620));
  window->setFullscreen(true);
  settle({1280, 720});
  EXPECT_EQ(window->drawableSize(), glm::ivec2(1280, 720));
  EXPECT_EQ(glm::ivec2(world.input().width, world.input().height), glm::ivec2(1280, 720));
  window->setFullscreen(false);
  settle({1100, 620});
  EXPECT_EQ(window->drawableSize(), glm::ivec2(1100, 620));
  EXPECT_EQ(glm::ivec2(world.input().width, world.input().height), glm::ivec2(1100, 620));

  // Made as small as a phone, tall or flat, the window takes the size asked down to 640×360 (at
  // which every text is still 12 px); the layout scales down with it while a finger's target
  // stays 9 mm across (the virtual display has 96 dpi or reports none).
  struct Case {
    glm::ivec2 asked, want;
  };
  for (const Case& c : {Case{{640, 1138}, {640, 1138}}, Case{{640, 360}, {640, 360}},
                        Case{{1260, 540}, {1260, 540}}, Case{{640, 480}, {640, 480}},
                        Case{{360, 640}, {640, 640}}, Case{{200, 120}, {640, 360}}}) {
    window->setSize(c.asked);
    for (int i = 0; i < 40 && window->size() != c.want; ++i) {
      window->pumpEvents(world);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(window->size(), c.want) << "asked " << c.asked.x << "x" << c.asked.y;
    EXPECT_GE(window->minTouchTarget(), 9.0f / 25.4f * 96.0f - 0.5f);
  }
}

}  // namespace
}  // namespace sb
