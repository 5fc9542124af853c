#pragma once
// The stored audio switches "Sound" and "Music": 1 = off, 2 = on, 0 (never set) = leave every
// source as its scene built it. Each screen applies them to its own sources when it starts; only
// the settings panel writes them.

#include <cstdint>
#include <string_view>

namespace sb {
class AudioSource;
class Store;
}  // namespace sb

namespace game {

inline constexpr int32_t kAudioOff = 1;
inline constexpr int32_t kAudioOn = 2;

// Reads `key` afresh: 1 disables `source`, 2 enables it, anything else leaves it. Null is ignored.
void applyAudioSetting(const sb::Store& store, std::string_view key, sb::AudioSource* source);

// The background music's source (the BGSound instance's AudioSource), or null when there is none.
sb::AudioSource* musicSource();

}  // namespace game
