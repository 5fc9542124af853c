#pragma once
// EngineBackends: the engine's modules for one run, chosen at start-up. Headless runs get the null
// twins (no window, no audio device); a windowed run gets SDL, OpenGL and SDL_mixer. Game code
// never knows which runs.

#include <memory>
#include <string>

namespace sb {

class Registry;
class World;
class RenderModule;

class EngineBackends {
 public:
  // Registers every engine component type (what --describe lists before the game's types).
  static void registerTypes(Registry& registry);

  explicit EngineBackends(World& world);
  ~EngineBackends();

  // What the outside-service stand-ins need to know.
  struct Settings {
    bool windowed = false;     // open the window, its GL renderer and the audio device
    std::string saveDir;       // where analytics keeps its events
    std::string remoteConfig;  // the remote configuration's address ("" = the bundled file)
  };
  // Adds the modules in frame order; false with a one-line reason (no display names --headless).
  bool install(const Settings& settings, std::string& error);
  bool windowed() const { return windowed_; }
  // Writes the last drawn frame as a PNG.
  bool screenshot(const std::string& path, std::string& error);
  // Frames drawn and shown since start (0 headless).
  uint64_t framesShown() const;
  // Seconds since the last call (windowed frame timing), capped at 0.1 s, in whole microseconds
  // (replay/journal.h); what a step leaves below a microsecond goes into the next, so that a
  // loop turning faster than the clock's grain still keeps real time.
  float frameTime();
  // Sleeps until `seconds` after the last frameTime() (at once when that has passed): a window
  // that owes no frame yet waits for the next instead of turning.
  void sleepUntil(double seconds) const;

 private:
  World& world_;
  RenderModule* render_ = nullptr;
  bool windowed_ = false;
  double lastTime_ = -1.0;
  double leftMicros_ = 0.0;  // below a whole microsecond, carried to the next step
};

}  // namespace sb
