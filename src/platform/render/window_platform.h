#pragma once
// What differs between a desktop window and the browser's canvas when Window opens: whether there
// is a display at all, and the GL context asked of SDL. window_desktop.cpp or window_browser.cpp
// is built, never both. Backend-internal.

#include <string>

struct SDL_Window;

namespace sb::window_platform {

// "" when SDL may open its video; else the one-line reason for the player.
std::string displayProblem();
// Sets SDL's GL attributes for the context the renderer's shaders are written for.
void requestContext();
// The name of that context in messages ("OpenGL 3.3", "WebGL2").
const char* contextName();
// Gives the new window the size the platform shows it at: the desktop's is as asked; the
// browser's is the page's canvas, as large as the page lays it out.
void fitWindow(SDL_Window* window);
// The smallest target for a finger in the window's px (UIModule::setMinTouchTarget): about 9 mm
// on the window's display. The layout scales with the window however small it is made, and a
// control drawn smaller than this still takes a finger this wide.
float minTouchTarget(SDL_Window* window);
// Whether the device has a touch screen (a phone, a tablet, a touch laptop): its help is shown
// before the first touch.
bool touchScreen();

}  // namespace sb::window_platform
