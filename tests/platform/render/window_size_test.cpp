// A real window on a virtual display (Xvfb): the sizes the renderer and the UI use follow
// fullscreen changes, and the window never gets so small that a control falls under 9 mm. Its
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

  // Made small, tall or flat, the window keeps a size at which the UI's layout, scaled to fit,
  // draws a 40-reference-pixel control at least 9 mm across (the virtual display has 96 dpi or
  // reports none: at least 1089x613 window pixels).
  for (glm::ivec2 asked : {glm::ivec2(400, 800), glm::ivec2(640, 360), glm::ivec2(1280, 300)}) {
    window->setSize(asked);
    for (int i = 0; i < 40; ++i) {
      window->pumpEvents(world);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const glm::ivec2 s = window->size();
    const float scale = std::min(s.x / 1280.0f, s.y / 720.0f);
    EXPECT_GE(40.0f * scale, 9.0f / 25.4f * 96.0f - 0.5f)
        << asked.x << "x" << asked.y << " gave " << s.x << "x" << s.y;
  }
}

}  // namespace
}  // namespace sb
