#pragma once
// EngineBackends: the engine's modules for one run, chosen at start-up. Headless runs get the null
// twins (no window, no audio device); a windowed run gets SDL, OpenGL and SDL_mixer. Game code
// never knows which runs.

#include <memory>
#include <string>

namespace sb {

class Registry;
class World;
struct Options;

class EngineBackends {
 public:
  // Registers every engine component type (what --describe lists before the game's types).
  static void registerTypes(Registry& registry);

  EngineBackends(World& world, const Options& options);
  ~EngineBackends();

  // Opens the window and the audio device for a windowed run; false with a one-line reason.
  bool openWindow(std::string& error);
  bool windowed() const { return windowed_; }
  // Pumps window events into the world's input queue; false once the window was closed.
  bool pollEvents();
  // Shows the frame the renderer drew.
  void present();
  // Writes the last drawn frame as a PNG.
  bool screenshot(const std::string& path, std::string& error);
  // Seconds since the last call (windowed frame timing), capped at 0.1 s.
  float frameTime();

 private:
  struct Impl;
  World& world_;
  std::unique_ptr<Impl> impl_;
  bool windowed_ = false;
};

}  // namespace sb
