// The test program's operator new counts against the platform's allocation fault, so that an
// allocation-failure sweep fails the standard library's allocations in turn as well.
#include <cstdlib>
#include <new>

#include "vcl/Testing.hpp"

void* operator new(std::size_t size) {
  if (!Testing::AllocationAllowed())
    throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size))
    return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
