/*
 * Null-tolerant helpers for sounds, objects and labels, plus the money texts, which are built from
 * the current language's own patterns with the number filled in.
 */
#include "menus/menu_helpers.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace game {

std::string moneyText(sb::World& world, int32_t balance) {
  return sb::texts(world).format("money_balance", {{"amount", std::to_string(balance)}});
}

std::string priceText(sb::World& world, int32_t amount) {
  return sb::texts(world).format("money", {{"amount", std::to_string(amount)}});
}

// Returns true once per change and caller, because the new generation is saved in the caller's own
// counter; two screens must not share one.
bool languageChanged(sb::World& world, uint32_t& seen) {
  const uint32_t now = sb::texts(world).generation();
  if (now == seen) return false;
  seen = now;
  return true;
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
