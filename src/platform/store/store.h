#pragma once
// The persistent key-value store the game keeps its progress and settings in.
//
// One flat namespace of case-sensitive keys, each holding a 32-bit integer or a UTF-8 string.
// A key never written reads 0 or "". A key written with one type and read with the other reads the
// default of the type asked for. Reads are in-memory lookups; writes are visible at once to every
// later read and reach disk when the engine calls commit() at the end of the frame (and at exit).
// Main thread only. Implementations: SqliteStore (the file in the save directory) and MemoryStore
// (the null twin, nothing on disk).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace sb {

class Store {
 public:
  virtual ~Store() = default;

  // The integer stored under key; 0 when never written or holding a string.
  virtual int32_t getInt(std::string_view key) const = 0;
  // Stores an integer under key, replacing whatever it held.
  virtual void setInt(std::string_view key, int32_t value) = 0;
  // The string stored under key; "" when never written or holding an integer. The reference stays
  // valid until the next write of the same key.
  virtual const std::string& getString(std::string_view key) const = 0;
  // Stores a string under key (any bytes, "" included), replacing whatever it held.
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // Writes everything changed since the last commit in one transaction. Called by the engine at
  // the end of every frame and at an orderly exit; cheap when nothing changed.
  virtual void commit() = 0;

  // Called after each commit that put changes on disk (a store that keeps nothing on disk never
  // calls it): the place for a file system that must be told, e.g. the browser's, to sync.
  using CommitListener = std::function<void()>;
  void setCommitListener(CommitListener listener) { commitListener_ = std::move(listener); }

 protected:
  void notifyCommitted() const {
    if (commitListener_) commitListener_();
  }

 private:
  CommitListener commitListener_;
};

}  // namespace sb
