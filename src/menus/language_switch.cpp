/*
 * Steps through the available languages and keeps the label matched to the texts' generation
 * number. A press stores the next code, lets the UI settle it and rewrites the label, while
 * update() catches changes made elsewhere.
 */
#include "menus/language_switch.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "state/stored_keys.h"

namespace game {

void LanguageSwitch::start() {
  showName();
}

void LanguageSwitch::update() {
  if (sb::texts(world()).generation() != shown_) showName();
}

void LanguageSwitch::showName() {
  sb::Texts& texts = sb::texts(world());
  // Taken even when the label is missing, otherwise update() would call this again every frame.
  shown_ = texts.generation();
  if (sb::Text* t = nameText.get()) t->text = texts.nameOf(texts.language());
}

void LanguageSwitch::NextLanguage() {
  sb::Texts& texts = sb::texts(world());
  const auto& codes = texts.languages();
  if (codes.empty()) return;
  auto at = std::find(codes.begin(), codes.end(), texts.language());
  // With three codes, index 2 gives (2 + 1) % 3 = 0, the first again; a current language absent
  // from the list also leads to 0. The empty check above rules out a modulo by zero.
  const size_t next =
      at == codes.end() ? 0 : (static_cast<size_t>(at - codes.begin()) + 1) % codes.size();
  world().store().setString(stored::kLanguage, codes[next]);
  // The UI settles the choice before this frame is drawn; the name follows it.
  if (sb::UIModule* ui = world().module<sb::UIModule>()) ui->settleLanguage();
  showName();
}

void LanguageSwitch::describe(sb::TypeBuilder<LanguageSwitch>& t) {
  t.field("nameText", &LanguageSwitch::nameText);
  t.op("NextLanguage", &LanguageSwitch::NextLanguage);
}

}  // namespace game
