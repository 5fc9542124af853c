#pragma once
// GA_Manager: starts the analytics service once and reports level completions as progression
// events. Lives in "MainMenu", survives scene loads and exists once: callers use `instance`.
//
// Main thread only.

#include <cstdint>

#include "platform/core/component.h"

namespace sb {
template <class T>
class TypeBuilder;
}  // namespace sb

namespace game {

class GA_Manager : public sb::Component {
 public:
  static constexpr const char* kTypeName = "GA_Manager";
  static void describe(sb::TypeBuilder<GA_Manager>& t);

  // The single instance; null until the first one wakes, and again once it is destroyed.
  static GA_Manager* instance;

  // Sends a Complete progression event named "Level: <_level>" and logs the same text.
  void OnLevelComplete(int32_t _level);

  void awake() override;
  void start() override;
  void onDestroy() override;
};

}  // namespace game
