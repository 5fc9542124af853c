#pragma once
// Ref<T>: a weak handle to an object, its transform or one of its components.
//
// Components keep references to other objects across frames; objects are destroyed at the end of
// any frame. A Ref reads as null once its object has been destroyed, so a stale reference is a
// plain null check, never a dangling pointer. Costs one table lookup per access; never allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sb {

class Object;

namespace detail {

// Every live object owns one slot; a slot's generation changes when its object is destroyed.
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// Process-wide, main thread only. Shared by every World so that a handle needs no world pointer.
inline std::vector<Slot> g_slots;

struct SlotId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never matches a live slot
};

inline bool slotAlive(SlotId id) {
  return id.generation != 0 && id.index < g_slots.size() &&
         g_slots[id.index].generation == id.generation;
}

}  // namespace detail

// Defined in object.cpp: the slot of the object that owns `p` (itself, or the owner of a
// component or transform).
detail::SlotId slotOf(const Object* p);
class Component;
detail::SlotId slotOf(const Component* p);
class Transform;
detail::SlotId slotOf(const Transform* p);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) id_ = slotOf(p);
  }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) id_ = slotOf(ptr_);
  }

  // The referenced thing, or null when none was set or its object has been destroyed.
  T* get() const { return ptr_ && detail::slotAlive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  detail::SlotId id_;
};

}  // namespace sb
