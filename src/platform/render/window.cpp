#include "platform/render/window.h"

#include <SDL.h>

#include "platform/core/world.h"
#include "platform/render/gamepad.h"
#include "platform/render/window_platform.h"
#include "platform/ui/ui_module.h"

namespace sb {

namespace {

constexpr const char* kNoDisplay =
    "switchback: no display available (set DISPLAY, or run with --headless)";

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  error = window_platform::displayProblem();
  if (!error.empty()) return nullptr;
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touch and mouse stay apart: fingers arrive as touch events only.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string(kNoDisplay) + ": " + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere ("offscreen", "dummy"): a
  // player would get a game running invisibly. Only an explicit SDL_VIDEODRIVER asks for them.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = kNoDisplay;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  window_platform::requestContext();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);  // the shadow pass keeps its coverage in alpha

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!w) {
    // Some GL drivers have no alpha visual: try once more without it.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
  }
  if (!w) {
    error = std::string(kNoDisplay) + ": " + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    error = std::string("switchback: ") + window_platform::contextName() + " is not available (" +
            SDL_GetError() + "); run with --headless";
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  window_platform::fitWindow(w);
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
  win->fullscreen_ = options.fullscreen;
  win->pad_ = std::make_unique<Gamepad>();
  return win;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

void Window::setSize(glm::ivec2 size) {
  SDL_SetWindowSize(window_, size.x, size.y);
}

float Window::minTouchTarget() const {
  return window_platform::minTouchTarget(window_);
}

bool Window::touchScreen() const {
  return window_platform::touchScreen();
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) SDL_GetWindowSize(window_, &windowed_.x, &windowed_.y);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  // Back from fullscreen, SDL can keep the desktop's size while the window manager (or its
  // absence) gives the window its old size: the frame would be drawn at 1280x720 into a smaller
  // window, cropped. Asking for the windowed size again makes both agree.
  if (!on && windowed_.x > 0) SDL_SetWindowSize(window_, windowed_.x, windowed_.y);
}

// Pointer ids for fingers: the lowest free id from 1, held until the finger lifts.
int32_t Window::pointerForFinger(int64_t finger, bool down) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == finger) return static_cast<int32_t>(i + 1);
  if (!down) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == -1) {
      fingers_[i] = finger;
      return static_cast<int32_t>(i + 1);
    }
  fingers_.push_back(finger);
  return static_cast<int32_t>(fingers_.size());
}

void Window::pumpEvents(World& world) {
  InputQueue& in = world.input();
  const glm::ivec2 sz = size();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (pad_ && pad_->handle(e, in)) continue;
    switch (e.type) {
      case SDL_QUIT:
        if (onClose_) onClose_();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && onClose_) onClose_();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        in.pushFromPlayer(PointerEvent{
            e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
            static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.pushFromPlayer(PointerEvent{PointerEvent::Kind::Move, 0, static_cast<float>(e.motion.x),
                                       static_cast<float>(e.motion.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        const bool down = e.type == SDL_FINGERDOWN;
        const int32_t id = pointerForFinger(static_cast<int64_t>(e.tfinger.fingerId), down);
        if (id < 0) break;
        const auto kind = down                     ? PointerEvent::Kind::Down
                          : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                   : PointerEvent::Kind::Move;
        // Finger positions come normalised to 0..1 of the window.
        in.pushFromPlayer(PointerEvent{kind, id, e.tfinger.x * sz.x, e.tfinger.y * sz.y});
        if (kind == PointerEvent::Kind::Up) fingers_[static_cast<size_t>(id - 1)] = -1;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen_);
        in.pushFromPlayer(KeyEvent{SDL_GetKeyName(e.key.keysym.sym), down});
        break;
      }
      default:
        break;
    }
  }
  // A stick pushed only part way makes no key, and still shows who is playing.
  if (pad_ && pad_->takeUsed())
    if (auto* ui = world.module<UIModule>()) ui->noteInput(UIModule::kPad);
  // Read after the events: a fullscreen change (F11) or a resize in them counts this frame.
  const glm::ivec2 now = size();
  in.playerWindowSize(now.x, now.y);
}

}  // namespace sb
