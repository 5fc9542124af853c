#pragma once
// Window: the game's desktop window (SDL2) with an OpenGL 3.3 core context, and its input.
//
// Resizable, 1280×720 by default, vsync on, high-DPI aware: size() is in window pixels (what
// pointer coordinates and the UI use), drawableSize() in framebuffer pixels. F11 toggles
// fullscreen (leaving it gives the window its windowed size back). pumpEvents() turns SDL's
// events into the world's input queue (and reads the window size after them): the mouse is pointer
// 0, touch fingers are pointers 1, 2, ... (in the order they touched down, reused when lifted);
// keys carry SDL's key names ("Space", "Left", "H", "Escape", "F11"). Closing the window asks the
// world to quit.
//
// Owns SDL's video subsystem while open. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace sb {

class World;

struct WindowOptions {
  std::string title = "Switchback";
  int width = 1280, height = 720;  // window pixels
  bool vsync = true;
  bool fullscreen = false;
  bool hidden = false;  // benchmarks and tests on a virtual display need not show it
};

class Window {
 public:
  // Opens the window and its GL context; nullptr and a one-line `error` when there is no display
  // ("switchback: no display available (set DISPLAY, or run with --headless)") or no OpenGL 3.3.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Moves SDL's pending events into world.input(); also keeps its width and height current.
  // Closing the window (or the system's quit) calls the close handler.
  void pumpEvents(World& world);
  void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  // Shows the frame drawn into the back buffer.
  void swap();

  glm::ivec2 size() const;
  glm::ivec2 drawableSize() const;
  // Asks for a window size (the desktop's window is at least 360 px either way).
  void setSize(glm::ivec2 size);
  // The smallest target a finger is given, in window px: about 9 mm on the display.
  float minTouchTarget() const;
  // Whether the device has a touch screen (window_platform::touchScreen).
  bool touchScreen() const;
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);

 private:
  Window() = default;
  int32_t pointerForFinger(int64_t finger, bool down);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  glm::ivec2 windowed_{0, 0};           // the window's size before it went fullscreen
  std::unique_ptr<class Gamepad> pad_;  // game controllers, as the keys (gamepad.h)
  std::vector<int64_t> fingers_;        // SDL finger id per pointer id - 1; -1 for a free slot
  std::function<void()> onClose_;
};

}  // namespace sb
