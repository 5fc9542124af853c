#pragma once
// Small pieces every menu screen shares: the money label's text, the click, showing an object.

#include <cstdint>
#include <string>

#include "platform/core/object_ref.h"

namespace sb {
class AudioSource;
class Object;
class Text;
}  // namespace sb

namespace game {

// "  $" (two spaces and a dollar sign) followed by the balance: the money label of the main menu,
// the mode selection and the city grid, and of every screen after a rewarded-video payout.
std::string moneyText(int32_t balance);

// Plays a click source from its beginning; a null or disabled source stays silent.
void click(const sb::Ref<sb::AudioSource>& source);
// Sets an object's own active flag; a missing object is ignored.
void setActive(const sb::Ref<sb::Object>& object, bool active);
// Writes a label's text; a missing label is ignored.
void setText(const sb::Ref<sb::Text>& label, std::string text);

}  // namespace game
