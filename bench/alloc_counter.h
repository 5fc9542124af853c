#pragma once
// Counts every heap allocation of the benchmark program, for the "allocations per frame" figure.
// Include it in exactly one source file of a benchmark program.
//
// The count is taken at malloc itself (glibc lets a program replace malloc and friends and still
// reach its own allocator through the __libc_ names), so allocations made by operator new, by
// C libraries (Bullet, SQLite, SDL) and by std::function alike are seen. Thread-safe.
//
// Only allocations inside an AllocationCount are counted: a count of every allocation would make
// the counter's cache line bounce between the scene loader's parsing threads and slow the load it
// measures, so outside a counted span an allocation only reads a flag that nobody writes.

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace sbbench {
inline std::atomic<long> g_allocations{0};
inline std::atomic<int> g_counting{0};

inline void countAllocation() {
  if (g_counting.load(std::memory_order_relaxed) > 0)
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts the heap allocations of every thread from its construction on.
class AllocationCount {
 public:
  AllocationCount() : before_(g_allocations.load()) { g_counting.fetch_add(1); }
  ~AllocationCount() { g_counting.fetch_sub(1); }
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long count() const { return g_allocations.load() - before_; }

 private:
  long before_;
};
}  // namespace sbbench

extern "C" {
void* malloc(std::size_t n) {
  sbbench::countAllocation();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  sbbench::countAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  sbbench::countAllocation();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  sbbench::countAllocation();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  sbbench::countAllocation();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  sbbench::countAllocation();
  void* p = __libc_memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) {
  __libc_free(p);
}
}
