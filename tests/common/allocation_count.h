// Counts the calls of the global allocation functions, which including this
// header replaces: a test binary includes it from exactly one source file.
// Only operator new is counted; memory that C libraries take with malloc is
// not.
#ifndef VORNET_TESTS_COMMON_ALLOCATION_COUNT_H_
#define VORNET_TESTS_COMMON_ALLOCATION_COUNT_H_

#include <atomic>
#include <cstdlib>
#include <new>

namespace vornet::testing {

inline std::atomic<long> g_allocations{0};

// The number of allocations since the program started.
inline long AllocationCount() { return g_allocations.load(); }

}  // namespace vornet::testing

void* operator new(std::size_t size) {
  ++vornet::testing::g_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#endif  // VORNET_TESTS_COMMON_ALLOCATION_COUNT_H_
