#pragma once
// OverlayStore: a store over another that keeps its own writes: reads see them first, then the
// store beneath; nothing reaches the store beneath, and commit() writes nothing. A replay of a
// level run plays on one, so that what the replayed run stores (money, unlocks, stars, its
// outcome) never touches the player's save. Main thread only; `base` must outlive it.

#include <map>
#include <string>

#include "platform/store/store.h"

namespace sb {

class OverlayStore final : public Store {
 public:
  explicit OverlayStore(const Store& base) : base_(base) {}

  int32_t getInt(std::string_view key) const override {
    if (auto it = ints_.find(key); it != ints_.end()) return it->second;
    // A key the overlay holds as a string reads as the default, as in any store.
    return strings_.count(std::string(key)) ? 0 : base_.getInt(key);
  }
  void setInt(std::string_view key, int32_t value) override {
    strings_.erase(std::string(key));
    ints_[std::string(key)] = value;
  }
  const std::string& getString(std::string_view key) const override {
    if (auto it = strings_.find(key); it != strings_.end()) return it->second;
    static const std::string none;
    return ints_.count(std::string(key)) ? none : base_.getString(key);
  }
  void setString(std::string_view key, std::string_view value) override {
    ints_.erase(std::string(key));
    strings_[std::string(key)] = std::string(value);
  }
  void commit() override {}

 private:
  const Store& base_;
  std::map<std::string, int32_t, std::less<>> ints_;
  std::map<std::string, std::string, std::less<>> strings_;
};

}  // namespace sb
