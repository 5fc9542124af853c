#pragma once
// CutSceneManager: the intro cut-scene ("CutScene"), a chain of timed calls over three shots.
// Timeline in seconds after start: 2 skip button (once "Skip" is 1); 5 second shot with the
// chosen train and its horn; 9 first fade; 16 interior shot with the second fade; 18 first fade
// again; 25 loading overlay and "Skip" = 1; 28 "GamePlay" loads.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class AudioSource;
class Object;
}  // namespace sb

namespace game {

class CutSceneManager : public sb::Component {
 public:
  static constexpr const char* kTypeName = "CutSceneManager";
  static void describe(sb::TypeBuilder<CutSceneManager>& t);
  // The operations it calls on itself by name (timed calls), named once for describe() too.
  struct Op {
    static constexpr const char* kSecondSceneOn = "SecondSceneOn";
    static constexpr const char* kSkipButtonOn = "SkipButtonOn";
    static constexpr const char* kFadeInOn = "FadeInOn";
    static constexpr const char* kInteriorSceneOn = "InteriorSceneOn";
    static constexpr const char* kFadeInAgain = "FadeInAgain";
    static constexpr const char* kGoNext = "GoNext";
    static constexpr const char* kNext = "Next";
  };

  sb::Ref<sb::Object> firseScene;           // the first shot, active as built
  sb::Ref<sb::Object> secondScene;          // inactive as built
  sb::Ref<sb::Object> interiorScene;        // inactive as built
  std::vector<sb::Ref<sb::Object>> trains;  // by train index, all inactive as built
  sb::Ref<sb::Object> fadeIn;               // inactive as built
  sb::Ref<sb::Object> fadeOut;              // inactive as built
  sb::Ref<sb::Object> loading;              // inactive as built
  sb::Ref<sb::AudioSource> hornSound;
  sb::Ref<sb::Object> skipButton;  // inactive as built

  void start() override;

  void SecondSceneOn();
  void FadeInOn();
  void InteriorSceneOn();
  void FadeInAgain();
  // Overlay, banner, "Skip" = 1, then Next after 3 s. The skip button calls it too.
  void GoNext();
  // Loads "GamePlay".
  void Next();
  void SkipButtonOn();
};

}  // namespace game
