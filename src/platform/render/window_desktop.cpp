// The desktop's side of Window: an X11 or Wayland display and an OpenGL 3.3 core context.

#include <SDL.h>

#include <algorithm>

#include "platform/render/window_platform.h"

namespace sb::window_platform {

std::string displayProblem() {
  // No display server named at all: say so in one line before SDL probes (and complains about)
  // every driver it has.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
    return "switchback: no display available (set DISPLAY, or run with --headless)";
  return {};
}

void requestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
}

const char* contextName() {
  return "OpenGL 3.3";
}

namespace {

// A control stays at least 9 mm across however small the window is made: the smallest control
// the UI draws by default (the slider's handle, 40 reference px of the 1280x720 layout a canvas
// scales to fit) then covers 9 mm at the display's density. Whether the window is wide or
// tall, the canvas scale is the smaller of the two ratios, so a minimum on both sides holds it.
constexpr float kMinControlMm = 9.0f;
constexpr float kSmallestControlPx = 40.0f;
constexpr float kReferenceWidth = 1280.0f, kReferenceHeight = 720.0f;
constexpr float kFallbackDpi = 96.0f;

}  // namespace

void fitWindow(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  float dpi = 0.0f;
  if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f)
    dpi = kFallbackDpi;
  const float minScale = kMinControlMm / 25.4f * dpi / kSmallestControlPx;
  int minW = static_cast<int>(kReferenceWidth * minScale + 0.999f);
  int minH = static_cast<int>(kReferenceHeight * minScale + 0.999f);
  // On a display too small (or too dense) for that, the whole usable screen is the limit.
  SDL_Rect usable;
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    minW = std::min(minW, usable.w);
    minH = std::min(minH, usable.h);
  }
  SDL_SetWindowMinimumSize(window, minW, minH);
}

}  // namespace sb::window_platform
