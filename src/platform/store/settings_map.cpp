/*
 * Keeps settings in a hash map and queues the entries whose values really change. Setters compare
 * first, then overwrite and queue; loads overwrite only, so rows just read are not written back. A
 * commit walks the queue and empties it only after the write succeeded, so a failed one can be
 * retried.
 */
#include "platform/store/settings_map.h"

namespace sb {

namespace {

// Outlives every call, since getString hands out a reference even when it finds nothing.
const std::string kEmpty;

void assignInt(SettingValue& v, int32_t value) {
  v.isString = false;
  v.number = value;
  v.text.clear();
}

void assignString(SettingValue& v, std::string_view value) {
  v.isString = true;
  v.number = 0;
  v.text.assign(value);
}

}  // namespace

const SettingsMap::Slot* SettingsMap::find(std::string_view key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

SettingsMap::Map::value_type& SettingsMap::entryFor(std::string_view key) {
  auto it = map_.find(key);
  // The key is copied into a std::string only here, on first use.
  if (it == map_.end()) it = map_.try_emplace(std::string(key)).first;
  return *it;
}

void SettingsMap::noteChanged(Map::value_type& entry) {
  // Queues a key once: going from 1 to 2 and back to 1 leaves one entry, holding 1.
  if (entry.second.changed) return;
  entry.second.changed = true;
  changed_.push_back(&entry);
}

int32_t SettingsMap::getInt(std::string_view key) const {
  const Slot* slot = find(key);
  return slot && !slot->value.isString ? slot->value.number : 0;
}

const std::string& SettingsMap::getString(std::string_view key) const {
  const Slot* slot = find(key);
  return slot && slot->value.isString ? slot->value.text : kEmpty;
}

void SettingsMap::setInt(std::string_view key, int32_t value) {
  const Slot* slot = find(key);
  // A missing key does not count as 0, so setting it to 0 still creates and queues it.
  if (slot && !slot->value.isString && slot->value.number == value) return;
  Map::value_type& entry = entryFor(key);
  assignInt(entry.second.value, value);
  noteChanged(entry);
}

void SettingsMap::setString(std::string_view key, std::string_view value) {
  const Slot* slot = find(key);
  if (slot && slot->value.isString && slot->value.text == value) return;
  Map::value_type& entry = entryFor(key);
  assignString(entry.second.value, value);
  noteChanged(entry);
}

void SettingsMap::loadInt(std::string_view key, int32_t value) {
  assignInt(entryFor(key).second.value, value);
}

void SettingsMap::loadString(std::string_view key, std::string_view value) {
  assignString(entryFor(key).second.value, value);
}

void SettingsMap::markSaved() {
  // A flag left set would make noteChanged skip that key's later writes, and they would never
  // reach the disk.
  for (Map::value_type* entry : changed_) entry->second.changed = false;
  changed_.clear();  // keeps its capacity: the next frame's writes need no allocation
}

}  // namespace sb
