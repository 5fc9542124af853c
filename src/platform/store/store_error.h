#pragma once
// The one error the store throws: the settings file cannot be opened as ours. Raised only while
// opening (never from reads, writes or commit), so the game itself never sees it; the app reports
// what() to the player and stops without touching the file.

#include <stdexcept>
#include <string>

namespace sb {

class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sb
