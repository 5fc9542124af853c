// The desktop's side of Window: an X11 or Wayland display and an OpenGL 3.3 core context.

#include <SDL.h>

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

constexpr float kMinTargetMm = 9.0f;
constexpr float kFallbackDpi = 96.0f;
// The window may be as small as the smallest phone's landscape screen, 640×360, and any shape
// from there (4:3 to 21:9, or tall). The layout is 1280×720 reference px scaled by the smaller
// ratio, and its smallest text is 24 reference px: half that scale is the least at which every
// text stays 12 px or more. Fingers keep minTouchTarget at every size.
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 360;

}  // namespace

void fitWindow(SDL_Window* window) {
  SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
}

bool touchScreen() {
  return SDL_GetNumTouchDevices() > 0;
}

float minTouchTarget(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  float dpi = 0.0f;
  if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f)
    dpi = kFallbackDpi;
  // SDL's window px are the display's px divided by its content scale, which the DPI has not.
  int w = 0, drawable = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &drawable, &h);
  const float pxPerWindowPx = w > 0 && drawable > 0 ? static_cast<float>(drawable) / w : 1.0f;
  return kMinTargetMm / 25.4f * dpi / pxPerWindowPx;
}

}  // namespace sb::window_platform
