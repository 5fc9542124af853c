#pragma once
// MainThreadQueue<T>: hands results from worker threads (and events a stand-in schedules for
// itself) to the main thread, which takes them all at once between frames.
//
// push() may be called from any thread; drain() is the main thread's. drain() swaps the pending
// items into the caller's vector under the lock and runs nothing while holding it, so a consumer
// may push again from inside its handling. Does not allocate when nothing is pending and the
// caller's vector has kept its capacity.

#include <mutex>
#include <utility>
#include <vector>

namespace sb {

template <class T>
class MainThreadQueue {
 public:
  // Adds one item; safe from any thread.
  void push(T item) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(item));
  }

  // Moves every pending item into `out` (cleared first), oldest first. Main thread.
  void drain(std::vector<T>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    std::swap(out, pending_);
  }

  bool empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> pending_;
};

}  // namespace sb
