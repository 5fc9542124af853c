#pragma once
// LoadFailureScreen: what the player sees when a screen cannot be loaded (a broken scene, level
// or train file): the screen's name, the first fault, and a button back to the first scene of the
// build list (the main menu). Without it the player would wait on the screen before (a loading
// overlay, the cut-scene) for ever, with the faults only in the log. The app loads it from
// loadFailureScene() whenever a scene change fails.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace sb {

template <class T>
class TypeBuilder;
class Text;

class LoadFailureScreen : public Component {
 public:
  static constexpr const char* kTypeName = "LoadFailureScreen";
  static constexpr const char* kSceneName = "LoadFailure";
  static void describe(TypeBuilder<LoadFailureScreen>& t);

  Ref<Text> title;  // says which screen could not be loaded

  // Loads the first scene of the build list at the end of the frame.
  void BackToMenu();
};

// The screen as scene text, saying that `scene` could not be loaded because of `faults` (one a
// line, as the scene reader gives them; the first is shown, all are in the log already).
std::string loadFailureScene(const std::string& scene, const std::string& faults);

}  // namespace sb
