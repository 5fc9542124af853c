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

void fitWindow(SDL_Window*) {}

}  // namespace sb::window_platform
