// The browser's side of Window: the page's canvas (#canvas) is always there, with a WebGL2
// context, which is OpenGL ES 3.0 (the shaders' "#version 300 es" prelude), sized by the page.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/render/window_platform.h"

namespace sb::window_platform {

std::string displayProblem() {
  return {};
}

void requestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

const char* contextName() {
  return "WebGL2";
}

void fitWindow(SDL_Window* window) {
  // The page sizes the canvas by CSS (the whole page); SDL then keeps the drawing buffer at that
  // size times the device pixel ratio (which the page caps at 2) on every resize.
  double width = 0, height = 0;
  if (emscripten_get_element_css_size("#canvas", &width, &height) == EMSCRIPTEN_RESULT_SUCCESS &&
      width >= 1 && height >= 1)
    SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
}

// 48 CSS px, which phones' browsers make about 9 mm (Android's 48 dp); the window's px are CSS px.
float minTouchTarget(SDL_Window*) {
  return 48.0f;
}

bool touchScreen() {
  return EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 1 : 0; }) != 0;
}

}  // namespace sb::window_platform
