// The test program's operator new counts against the platform's allocation fault, so that an
// allocation-failure sweep fails the standard library's allocations in turn as well, and its
// blocks count among those in use.
#include <cstdlib>
#include <new>

#include "vcl/Testing.hpp"

void* operator new(std::size_t size) {
  if (!Testing::AllocationAllowed())
    throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    throw std::bad_alloc();
  Testing::TrackAllocation(1);
  return block;
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void operator delete(void* block) noexcept {
  if (block == nullptr)
    return;
  Testing::TrackAllocation(-1);
  std::free(block);
}

void operator delete[](void* block) noexcept {
  ::operator delete(block);
}

void operator delete(void* block, std::size_t) noexcept {
  ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept {
  ::operator delete(block);
}
