/*
 * Wraps the C heap so that exhaustion throws EOutOfMemory.
 */
#include <cstdlib>
#include <cstring>

#include "vcl/System.hpp"

namespace System {

void* GetMem(std::size_t size) {
  // malloc(0) may return null, which would pass for exhaustion.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    throw EOutOfMemory();
  return block;
}

void* AllocMem(std::size_t size) {
  void* block = GetMem(size);
  std::memset(block, 0, size);
  return block;
}

void FreeMem(void* block) noexcept {
  std::free(block);
}

}  // namespace System
