#pragma once
// A headless game on the real assets with a save directory of its own (removed afterwards), for
// tests that load one real scene at a time and look at it.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/app.h"

namespace game {

class HeadlessGame {
 public:
  explicit HeadlessGame(const std::string& name);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  sb::World& world() { return app_->world(); }
  sb::App& app() { return *app_; }
  const std::filesystem::path& saveDir() const { return save_; }
  void step() { app_->step(); }
  // Loads `scene` now and runs its first frame (wake-up and start-up); fails the test when the
  // scene does not load.
  sb::World& load(const std::string& scene);

 private:
  std::filesystem::path save_;
  std::unique_ptr<sb::App> app_;
};

}  // namespace game
