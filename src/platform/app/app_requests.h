#pragma once
// AppRequests: what the game asks of the app that runs it, leaving the game (quit), opening a
// link in the player's browser and a buzz of a phone that vibrates. A module so that components
// reach it as world().module<AppRequests>(); the engine's backends add it in every run, and the app
// reads it after each frame. Main thread only.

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

  // A buzz of `ms` milliseconds where the device vibrates (the page's navigator.vibrate); nothing
  // elsewhere. The last one asked for is kept for tests and scenarios, whether or not it buzzed.
  void vibrate(int ms);
  int lastVibration() const { return lastBuzzMs_; }
  int vibrations() const { return buzzes_; }
  bool canVibrate() const { return static_cast<bool>(vibrator_); }
  // How a buzz is made, where the platform has one (empty: none).
  void setVibrator(std::function<void(int)> vibrator) { vibrator_ = std::move(vibrator); }

  // Where refusals and the platform's notes about links go.
  Log& log() { return log_; }

  // The game (or the window's close button) asked to quit; the app ends the run after this frame.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  Log& log_;
  std::string lastUrl_;
  std::function<void(const std::string&)> urlOpener_;
  std::function<void(int)> vibrator_;
  int lastBuzzMs_ = 0;
  int buzzes_ = 0;
  bool quitRequested_ = false;
};

// Whether the game asked `world` to quit (never, in a world without the engine's backends).
bool quitRequested(const World& world);

}  // namespace sb
