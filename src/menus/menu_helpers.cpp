#include "menus/menu_helpers.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "state/rules.h"

namespace game {

std::string moneyText(int32_t balance) {
  return rules::moneyLabel(balance);
}

void click(const sb::Ref<sb::AudioSource>& source) {
  if (source) source->play();
}

void setActive(const sb::Ref<sb::Object>& object, bool active) {
  if (object) object->setActive(active);
}

void setText(const sb::Ref<sb::Text>& label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace game
