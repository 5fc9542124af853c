#pragma once
// AppRequests: what the game asks of the app that runs it, leaving the game (quit) and opening a
// link in the player's browser. A module so that components reach it as
// world().module<AppRequests>(); the engine's backends add it in every run, and the app reads it
// after each frame. Main thread only.

#include <functional>
#include <string>

#include "platform/core/module.h"

namespace sb {

class Log;
class World;

class AppRequests : public Module {
 public:
  // Refusals are written to `log`, which must outlive this.
  explicit AppRequests(Log& log) : log_(log) {}

  // Opens an address in the player's browser. Only http and https addresses are opened; anything
  // else is logged and refused (false). The last address opened is kept for tests and scenarios.
  bool openUrl(const std::string& url);
  const std::string& lastOpenedUrl() const { return lastUrl_; }
  // How an address is opened (a tab in the browser build, the system's browser on the desktop;
  // headless runs only record it).
  void setUrlOpener(std::function<void(const std::string&)> opener) {
    urlOpener_ = std::move(opener);
  }

  // Where refusals and the platform's notes about links go.
  Log& log() { return log_; }

  // The game (or the window's close button) asked to quit; the app ends the run after this frame.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  Log& log_;
  std::string lastUrl_;
  std::function<void(const std::string&)> urlOpener_;
  bool quitRequested_ = false;
};

// Whether the game asked `world` to quit (never, in a world without the engine's backends).
bool quitRequested(const World& world);

}  // namespace sb
