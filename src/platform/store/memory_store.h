#pragma once
// MemoryStore: the null twin of SqliteStore. Same reads and writes, nothing on disk: what it holds
// is gone when it is destroyed. For tests of the engine and the game, and for runs that must not
// leave files behind. Main thread only.

#include "platform/store/settings_map.h"
#include "platform/store/store.h"

namespace sb {

class MemoryStore final : public Store {
 public:
  int32_t getInt(std::string_view key) const override { return map_.getInt(key); }
  void setInt(std::string_view key, int32_t value) override { map_.setInt(key, value); }
  const std::string& getString(std::string_view key) const override { return map_.getString(key); }
  void setString(std::string_view key, std::string_view value) override {
    map_.setString(key, value);
  }
  // Nothing to write; forgets which keys changed.
  void commit() override { map_.markSaved(); }

 private:
  SettingsMap map_;
};

}  // namespace sb
