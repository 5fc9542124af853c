#include "platform/app/engine_backends.h"

#include <chrono>

#include "platform/app/command_line.h"
#include "platform/core/world.h"

namespace sb {

struct EngineBackends::Impl {
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

void EngineBackends::registerTypes(Registry& registry) {
  (void)registry;
}

EngineBackends::EngineBackends(World& world, const Options& options)
    : world_(world), impl_(std::make_unique<Impl>()) {
  (void)options;
}

EngineBackends::~EngineBackends() = default;

bool EngineBackends::openWindow(std::string& error) {
  error = "switchback: no window support in this build yet (run with --headless)";
  return false;
}

bool EngineBackends::pollEvents() {
  return !world_.quitRequested();
}

void EngineBackends::present() {}

bool EngineBackends::screenshot(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": no window";
  return false;
}

float EngineBackends::frameTime() {
  const auto now = std::chrono::steady_clock::now();
  const float dt = std::chrono::duration<float>(now - impl_->last).count();
  impl_->last = now;
  // A hitch (a breakpoint, a window drag) must not become one giant step of game time.
  return dt > 0.1f ? 0.1f : dt;
}

}  // namespace sb
