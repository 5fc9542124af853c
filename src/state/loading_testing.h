#pragma once
// LoadingTesting: starts an asynchronous load of `sceneToLoad` when its scene starts; the loaded
// scene replaces the current one once it is ready. It shows no progress: `percentLoaded` is a
// label the scene may place, and nothing writes it.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
struct AsyncLoad;
class Text;
}  // namespace sb

namespace game {

class LoadingTesting : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LoadingTesting";
  static void describe(sb::TypeBuilder<LoadingTesting>& t);

  std::string sceneToLoad;  // scene name, set in the scene

  // The load started at start-up; null before it (and when `sceneToLoad` is empty).
  const sb::AsyncLoad* load() const { return loadingOperation.get(); }

 private:
  std::shared_ptr<sb::AsyncLoad> loadingOperation;  // shared with the world until it finishes

 public:
  sb::Ref<sb::Text> percentLoaded;

  void start() override;
};

}  // namespace game
