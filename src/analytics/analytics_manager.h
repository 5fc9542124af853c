#pragma once
// analyticsManager: a level counter of its own, kept in the stored "level", shown in a label and
// reported through GA_Manager on each increment. Which event calls nextLevel is authored.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace sb {
template <class T>
class TypeBuilder;
class Text;
}  // namespace sb

namespace game {

class analyticsManager : public sb::Component {
 public:
  static constexpr const char* kTypeName = "analyticsManager";
  static void describe(sb::TypeBuilder<analyticsManager>& t);

  // Shows "Level: " and the counter.
  sb::Ref<sb::Text> currentLevel;

  // Raises the stored "level" by one, shows it and reports it as a completed level.
  void nextLevel();

  void start() override;

 private:
  int32_t lvl = 0;  // the counter as last read or written

  void showLevel();
};

}  // namespace game
