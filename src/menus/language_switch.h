#pragma once
// LanguageSwitch: the settings panel's LANGUAGE row. Its button shows the language the game is
// read in, by that language's own name, and a press moves on to the next one the game ships
// (after the last, the first), kept as stored::kLanguage: every text changes in that frame
// (platform/ui/texts.h), and the choice outlives the session, over the system's languages.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/type_registry.h"

namespace sb {
class Text;
}  // namespace sb

namespace game {

class LanguageSwitch : public sb::Component {
 public:
  static constexpr const char* kTypeName = "LanguageSwitch";
  static void describe(sb::TypeBuilder<LanguageSwitch>& t);

  sb::Ref<sb::Text> nameText;  // the button's label: the language's name

  void start() override;
  void update() override;
  // Chooses the next language.
  void NextLanguage();

 private:
  void showName();
  uint32_t shown_ = UINT32_MAX;  // the language generation the name was written for
};

}  // namespace game
