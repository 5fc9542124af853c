#pragma once
// Counts every heap allocation of the benchmark program, for the "allocations per frame" figure.
// Include it in exactly one source file of a benchmark program.
//
// The count is taken at malloc itself (glibc lets a program replace malloc and friends and still
// reach its own allocator through the __libc_ names), so allocations made by operator new, by
// C libraries (Bullet, SQLite, SDL) and by std::function alike are seen. Thread-safe; the counter
// is a relaxed atomic, so it costs a few nanoseconds an allocation.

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
// Allocations so far in this process.
inline long allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}
inline void countAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}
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
