#include "AllocationCounter.hpp"

#include <atomic>
#include <cstddef>

// glibc's own allocator, under the names it keeps for those who stand in front of it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

// A plain load and store, not an atomic increment: the benchmarks allocate from one thread,
// and a locked instruction would add its own cost to every allocation being measured.
std::atomic<std::uint64_t> allocations{0};

void Count() {
  allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

// Defined in the executable, these stand in for the C library's functions in every library of
// the process, ours and the peers' alike.
extern "C" {

void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  Count();
  return __libc_realloc(block, size);
}

void free(void* block) noexcept {
  __libc_free(block);
}

}  // extern "C"

namespace Bench {

std::uint64_t Allocations() {
  return allocations.load(std::memory_order_relaxed);
}

}  // namespace Bench
