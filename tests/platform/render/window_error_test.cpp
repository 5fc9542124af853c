// Without any display the window refuses to open with one line that names --headless.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/window.h"

namespace sb {
namespace {

TEST(WindowWithoutDisplay, FailsWithOneLineNamingHeadless) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);  // never fall back to a console or dummy driver here
  std::string error;
  auto window = Window::open(WindowOptions{}, error);
  ASSERT_EQ(window, nullptr);
  EXPECT_EQ(
      error.rfind("switchback: no display available (set DISPLAY, or run with --headless)", 0), 0u)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace sb
