#pragma once
// Small pieces every menu screen shares: the money label's text, the click, showing an object.

#include <cstdint>
#include <string>

#include "platform/core/object_ref.h"

namespace sb {
class AudioSource;
class Object;
class Text;
class World;
}  // namespace sb

namespace game {

// The balance as the language writes the money label of the main menu, the mode selection and
// the city grid, and of every screen after a rewarded-video payout (English: "  $" and the
// balance).
std::string moneyText(sb::World& world, int32_t balance);
// A price or an amount of money as the language writes it ("$600", "600 $").
std::string priceText(sb::World& world, int32_t amount);
// Whether the language changed since `seen` (which it then takes): a screen writes its own
// labels again.
bool languageChanged(sb::World& world, uint32_t& seen);

// Plays a click source from its beginning; a null or disabled source stays silent.
void click(const sb::Ref<sb::AudioSource>& source);
// Sets an object's own active flag; a missing object is ignored.
void setActive(const sb::Ref<sb::Object>& object, bool active);
// Writes a label's text; a missing label is ignored.
void setText(const sb::Ref<sb::Text>& label, std::string text);

}  // namespace game
