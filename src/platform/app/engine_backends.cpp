#include "platform/app/engine_backends.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/anim/anim_module.h"
#include "platform/anim/register_types.h"
#include "platform/app/app_platform.h"
#include "platform/app/app_requests.h"
#include "platform/app/load_failure_screen.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/register_types.h"
#include "platform/core/world.h"
#include "platform/path/register_types.h"
#include "platform/physics/physics_module.h"
#include "platform/physics/register_types.h"
#include "platform/render/register_types.h"
#include "platform/render/render_module.h"
#include "platform/render/window.h"
#include "platform/replay/journal.h"
#include "platform/services/services_module.h"
#include "platform/tween/register_types.h"
#include "platform/tween/tween_module.h"
#include "platform/ui/register_types.h"
#include "platform/ui/ui_module.h"

namespace sb {

void EngineBackends::registerTypes(Registry& registry) {
  registerPhysicsTypes(registry);
  registerPathTypes(registry);
  registerTweenTypes(registry);
  registerAnimTypes(registry);
  registerAudioTypes(registry);
  registerUiTypes(registry);
  registerRenderTypes(registry);
  registry.add<LoadFailureScreen>();
}

EngineBackends::EngineBackends(World& world) : world_(world) {}

EngineBackends::~EngineBackends() = default;

bool EngineBackends::install(const Settings& settings, std::string& error) {
  const bool windowed = settings.windowed;
  // What the game asks of the app, first: it takes part in no frame step.
  AppRequests& requests = world_.addModule(std::make_unique<AppRequests>(world_.log()));
  // The order is the frame's: the window's events come before the UI reads them; tweens before
  // animators; drawing before audio.
  std::unique_ptr<RenderModule> render;
  if (windowed) {
    auto window = Window::open(WindowOptions{}, error);
    if (!window) return false;
    window->setCloseHandler([&requests] { requests.quit(); });
    render = RenderModule::createWindowed(std::move(window), error);
    if (!render) return false;
  } else {
    render = std::make_unique<RenderModule>();
  }
  windowed_ = windowed;
  render_ = &world_.addModule(std::move(render));
  UIModule& ui = world_.addModule(std::make_unique<UIModule>(world_));
  if (Window* window = render_->window()) {
    ui.setMinTouchTarget(window->minTouchTarget());
    if (window->touchScreen()) ui.noteInput(UIModule::kTouch);
  }
  // The UI lays itself out for the window's current size once per drawn frame.
  render_->setUiSource(
      [&ui](World& w) { return &ui.buildDrawList(w.input().width, w.input().height); });
  // After the UI: its overlay draws the ads above the canvases, and the services pump after the
  // UI has taken the frame's events.
  world_.addModule(
      std::make_unique<ServicesModule>(world_, settings.saveDir, settings.remoteConfig));
  world_.addModule(std::make_unique<PhysicsModule>());
  world_.addModule(std::make_unique<TweenModule>());
  world_.addModule(std::make_unique<AnimModule>());
  world_.addModule(std::make_unique<AudioModule>(
      world_, windowed ? AudioOutput::Device : AudioOutput::Headless));
  return true;
}

bool EngineBackends::screenshot(const std::string& path, std::string& error) {
  if (!render_) {
    error = "cannot write " + path + ": nothing was drawn";
    return false;
  }
  return render_->screenshot(path, error);
}

uint64_t EngineBackends::framesShown() const {
  return render_ ? render_->stats().framesShown : 0;
}

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

float EngineBackends::frameTime() {
  const double now = steadySeconds();
  const double dt = lastTime_ < 0 ? World::kFrameStep : now - lastTime_;
  lastTime_ = now;
  // A hitch (a breakpoint, a window drag) must not become one giant step of game time. Whole
  // microseconds keep a run's journal short (replay/journal.h); the part of a microsecond left
  // over is the next step's.
  leftMicros_ += (dt > 0.1 ? 0.1 : dt) * 1e6;
  const double us = std::floor(leftMicros_);
  leftMicros_ -= us;
  return journalStep(static_cast<uint32_t>(us));
}

void EngineBackends::sleepUntil(double seconds) const {
  if (lastTime_ < 0) return;
  const double wait = lastTime_ + std::min(seconds, 0.1) - steadySeconds();
  app_platform::idleFor(wait);
}

}  // namespace sb
