#pragma once
// The one error the store throws: the settings file cannot be opened as ours. Raised only while
// opening (never from reads, writes or commit), so the game itself never sees it; the app reports
// what() to the player and stops without touching the file.

#include <stdexcept>
#include <string>

namespace sb {

class StoreError : public std::runtime_error {
 public:
  // What went wrong decides what the game does about it (see openSaveStore).
  enum class Kind {
    Damaged,     // not a readable settings file of ours: kept aside, the game starts fresh
    InUse,       // another running copy holds it
    Newer,       // written by a newer version: left alone, nothing is saved this run
    Unwritable,  // the file or its directory cannot be created or written
  };
  StoreError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  explicit StoreError(const std::string& message) : StoreError(Kind::Unwritable, message) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace sb
