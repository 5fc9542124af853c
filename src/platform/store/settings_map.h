#pragma once
// SettingsMap: the in-memory table behind every Store, and the record of which keys changed since
// they were last saved. Lookups take a string_view and do not allocate; writing a key that already
// exists does not allocate either (unless a longer string needs room), so a frame that only reads
// and rewrites known keys stays off the heap. Not thread-safe: main thread only.

#include <cstdint>
#include <functional>  // std::hash, std::equal_to
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sb {

// One stored value: an integer or a string, never both.
struct SettingValue {
  bool isString = false;
  int32_t number = 0;
  std::string text;
};

class SettingsMap {
 public:
  // The stored integer, or 0 when the key is missing or holds a string.
  int32_t getInt(std::string_view key) const;
  // The stored string, or "" when the key is missing or holds an integer. Valid until the next
  // write of the same key.
  const std::string& getString(std::string_view key) const;

  // Writes the key (replacing a value of the other type) and records it as changed, unless it
  // already holds exactly this value.
  void setInt(std::string_view key, int32_t value);
  void setString(std::string_view key, std::string_view value);

  // Puts a value read from disk in place without recording a change.
  void loadInt(std::string_view key, int32_t value);
  void loadString(std::string_view key, std::string_view value);

  // Calls visit(key, value) for each key changed since the last markSaved(), in the order they
  // first changed; stops early when visit returns false. The visitor must not write to this map.
  template <typename Visit>
  void forEachChanged(Visit&& visit) const {
    for (const Map::value_type* entry : changed_) {
      if (!visit(entry->first, entry->second.value)) return;
    }
  }
  bool hasChanges() const { return !changed_.empty(); }
  // Calls visit(key, value) for every key held, in no particular order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const Map::value_type& entry : map_) visit(entry.first, entry.second.value);
  }
  // Forgets the changes: they are on disk now.
  void markSaved();

 private:
  struct Slot {
    SettingValue value;
    bool changed = false;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  const Slot* find(std::string_view key) const;
  Map::value_type& entryFor(std::string_view key);
  void noteChanged(Map::value_type& entry);

  Map map_;
  // Pointers into map_'s nodes, which never move: an unordered_map rehash keeps its nodes.
  std::vector<Map::value_type*> changed_;
};

}  // namespace sb
