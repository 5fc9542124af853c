/*
 * Runs the app without a window on its own save directory; failures go through EXPECT, so the
 * constructor and load() carry on after one.
 */
#include "headless_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "game.h"

namespace game {

HeadlessGame::HeadlessGame(const std::string& name) {
  save_ =
      std::filesystem::temp_directory_path() / ("sb-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(save_);
  sb::Options options;
  options.headless = true;
  options.saveDir = save_.string();
  app_ = std::make_unique<sb::App>(options, hooks());
  std::string error;
  EXPECT_TRUE(app_->start(error)) << error;
  app_->world().log().setEcho(false);
}

HeadlessGame::~HeadlessGame() {
  // The app goes before its directory, which it may use until then.
  app_.reset();
  std::filesystem::remove_all(save_);
}

sb::World& HeadlessGame::load(const std::string& scene) {
  std::string error;
  EXPECT_TRUE(world().loadSceneNow(scene, &error)) << error;
  app_->step();
  return world();
}

}  // namespace game
